/*
 * Zeroes memory through SecureZeroMemory, a write the compiler may not optimize away.
 */
#include <windows.h>

#include "platform/sys/secret_buffer.h"

namespace kavrelin::sys {

void WipeMemory(void* data, std::size_t size) noexcept { SecureZeroMemory(data, size); }

}  // namespace kavrelin::sys
