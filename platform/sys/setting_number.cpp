/*
 * Trims spaces and tabs, folds the digits into a number and throws a SecretError quoting the
 * trimmed text when the rule is broken.
 */
#include "platform/sys/setting_number.h"

#include <string>

#include "platform/sys/secret.h"

namespace kavrelin::sys {

int ParseSecondsSetting(std::string_view name, std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  long long seconds = 0;
  // Eight characters, leading zeros included, cap the sum at 99999999, so it cannot overflow
  // before the range check; 000000030 (nine) is refused.
  bool valid = !text.empty() && text.size() <= 8;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') valid = false;
    if (valid) seconds = seconds * 10 + (ch - '0');
  }
  if (!valid || seconds > kMaxSettingSeconds) {
    throw SecretError("setting " + std::string(name) +
                      " must be a whole number of seconds from 0 (no limit) to " +
                      std::to_string(kMaxSettingSeconds) + ", not '" + std::string(text) + "'");
  }
  return static_cast<int>(seconds);
}

}  // namespace kavrelin::sys
