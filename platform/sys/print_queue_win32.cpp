// Windows prints from the preview, through the print dialog and the printer's
// device context (platform/ui/print_win32.h); there is no queue command to
// hand a file to.
#include "platform/sys/print_queue.h"

namespace kavrelin::sys {

std::string DefaultPrinter() { return ""; }

PrintAnswer SendToPrinter(const std::string& /*path*/, const PrintRequest& /*request*/) {
  PrintAnswer answer;
  answer.text = "printing a file is done from the preview on Windows (Print, or Ctrl+P)";
  return answer;
}

}  // namespace kavrelin::sys
