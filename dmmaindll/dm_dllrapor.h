// Tdm_DLLRapor: the data module. It owns the Oracle session, every dataset,
// data source and pipeline, and the report components; the configuration
// and logon methods live here too. Creating it builds all components and
// does not connect.
#pragma once

#include <string>

#include "platform/oracle/oracle_session.h"

namespace kavrelin {

class Tdm_DLLRapor {
 public:
  Tdm_DLLRapor();
  ~Tdm_DLLRapor();
  Tdm_DLLRapor(const Tdm_DLLRapor&) = delete;
  Tdm_DLLRapor& operator=(const Tdm_DLLRapor&) = delete;

  // Reads the registry configuration and logs on: 1 when logged on. A
  // server name that cannot be read returns 0 without a message or a logon.
  int Connectrpr();

  oracle::OracleSession euOracleSession;

  // The module's four texts, empty when created.
  std::string ServerName;
  std::string KurumNo;
  std::string DebugMode;
  std::string AdresParametre;
};

}  // namespace kavrelin
