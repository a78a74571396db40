// A setting that is a whole number of seconds (QueryTimeout), read the same
// from the settings file, the environment and the registry.
#pragma once

#include <string_view>

namespace kavrelin::sys {

// The most a time limit may be: what PostgreSQL's statement_timeout holds
// in milliseconds in a signed 32-bit integer (about 24 days).
inline constexpr int kMaxSettingSeconds = 2147483;

// `text` as decimal digits (blanks around them allowed), 0 to
// kMaxSettingSeconds. Throws SecretError naming the setting and the rule.
int ParseSecondsSetting(std::string_view name, std::string_view text);

}  // namespace kavrelin::sys
