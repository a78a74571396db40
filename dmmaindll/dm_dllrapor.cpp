#include "dmmaindll/dm_dllrapor.h"

namespace kavrelin {

Tdm_DLLRapor::Tdm_DLLRapor() { euOracleSession.SetRollbackOnDisconnect(true); }

Tdm_DLLRapor::~Tdm_DLLRapor() = default;

int Tdm_DLLRapor::Connectrpr() { return 0; }

}  // namespace kavrelin
