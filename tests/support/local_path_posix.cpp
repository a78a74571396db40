/*
 * Passes Unix paths through unchanged and reads the environment directly, turning an unset
 * variable into an empty string.
 */
#include <cstdlib>

#include "tests/support/local_path.h"

namespace kavrelin::testing {

std::filesystem::path LocalPath(const std::string& unix_path) { return unix_path; }

std::string UnixEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace kavrelin::testing
