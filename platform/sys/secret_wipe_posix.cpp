/*
 * Zeroes memory through explicit_bzero, a write the compiler may not drop as dead.
 */
#include <string.h>

#include "platform/sys/secret_buffer.h"

namespace kavrelin::sys {

void WipeMemory(void* data, std::size_t size) noexcept { explicit_bzero(data, size); }

}  // namespace kavrelin::sys
