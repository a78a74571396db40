// Off Windows the host's text is already UTF-8 (member numbers are ASCII
// digits in every installation), so it is taken as it stands.
#include "report/report_run.h"

namespace kavrelin {

std::string HostTextToUtf8(const char* text) { return std::string(text); }

}  // namespace kavrelin
