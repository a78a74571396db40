// Calls a function of a loaded 32-bit DLL with an exact register and stack
// layout, and reports what the callee did to the stack. The Win32 tests use
// it to prove calling conventions instead of trusting the compiler's view of
// a function pointer type. i686 only.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kavrelin::testing {

// What a call left behind. stack_delta is ESP after the call minus ESP just
// before the arguments were pushed: 0 when the callee removed exactly the
// arguments (stdcall, or no arguments), -4 per argument left for the caller.
struct ThunkResult {
  uint32_t eax = 0;
  int32_t stack_delta = 0;
};

// Pushes stack_arguments (the first one lowest, as C and stdcall do), loads
// EAX and EDX, calls function and reads EAX back. Above the arguments lie
// two decoy words, so a callee that reads more stack than it was given reads
// garbage, not a plausible argument. At most four stack arguments.
ThunkResult CallWithLayout(const void* function, uint32_t eax, uint32_t edx,
                           std::initializer_list<uint32_t> stack_arguments);

// The decoy words above the arguments.
constexpr uint32_t kStackDecoyLow = 0x40000000u;
constexpr uint32_t kStackDecoyHigh = 0x20000000u;

}  // namespace kavrelin::testing
