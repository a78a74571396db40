// On Windows the host passes text in the active ANSI code page.
#include "platform/sys/code_page.h"
#include "report/report_run.h"

namespace kavrelin {

std::string HostTextToUtf8(const char* text) { return sys::SystemCodePageToUtf8(text); }

}  // namespace kavrelin
