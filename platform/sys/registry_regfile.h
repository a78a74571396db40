// The .reg file reader behind the registry off Windows, reachable on its own
// so that a test or a fuzz target can hand it a file's text directly.
#pragma once

#include <string>

#include "platform/sys/registry.h"

namespace kavrelin::sys {

// The file that stands in for the registry when KAVRELIN_REGISTRY names
// none: system-wide, as HKEY_LOCAL_MACHINE is.
inline constexpr const char* kDefaultRegistryFile = "/etc/kavrelin/registry.reg";

// Reads value_name of key_path (as Registry::GetRegistryData takes them)
// from the text of a "Windows Registry Editor Version 5.00" file. Throws
// RegistryError, with the system's text for its code, and nothing else.
RegistryValue ReadRegFileValue(const std::string& file_text, RegistryRoot root,
                               const std::string& key_path, const std::string& value_name);

}  // namespace kavrelin::sys
