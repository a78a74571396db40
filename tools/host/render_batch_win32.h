// The Windows back end of render batches (render_batch_win32.cpp): what of
// it a test calls directly.
#pragma once

#include <string>
#include <string_view>

namespace kavrelin::tools {

// One argument of a command line, quoted so that CommandLineToArgvW and the
// C runtime read it back as it is: plain when it holds no blank or quote,
// else in quotes with the backslashes before a quote (or before the closing
// quote) doubled and the quote escaped.
std::wstring QuoteCommandLineArgument(std::wstring_view argument);

}  // namespace kavrelin::tools
