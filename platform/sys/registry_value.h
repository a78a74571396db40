// A registry value's stored type and bytes turned into a RegistryValue: one
// decoder for both back ends, the real registry and the .reg file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/registry.h"

namespace kavrelin::sys {

// The stored value types the library reads (REG_SZ, REG_EXPAND_SZ,
// REG_BINARY, REG_DWORD).
inline constexpr uint32_t kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4;

// Strings are UTF-16LE up to the first zero, given as UTF-8 exactly (a
// string that is not valid UTF-16 throws RegistryError, ERROR_CANTREAD);
// a DWORD is four bytes, little-endian. Any other type, or a DWORD of another size, throws
// RegistryError with the text of ERROR_CANTREAD.
RegistryValue DecodeRegistryValue(uint32_t type, const std::string& bytes);

}  // namespace kavrelin::sys
