#include "tests/wine/call_thunk.h"

#include <cstddef>
#include <stdexcept>

namespace kavrelin::testing {
namespace {

constexpr std::size_t kMaxStackArguments = 4;

// The thunk's one argument. Offsets are fixed by the assembly below.
struct ThunkFrame {
  const void* function;                // 0
  uint32_t eax;                        // 4
  uint32_t edx;                        // 8
  uint32_t stack_count;                // 12
  uint32_t stack[kMaxStackArguments];  // 16
  uint32_t result;                     // 32
  int32_t stack_delta;                 // 36
};
static_assert(offsetof(ThunkFrame, stack) == 16 && offsetof(ThunkFrame, result) == 32 &&
              offsetof(ThunkFrame, stack_delta) == 36);

}  // namespace
}  // namespace kavrelin::testing

extern "C" void KavrelinCallThunk(kavrelin::testing::ThunkFrame* frame) __asm__(
    "kavrelin_call_thunk");

// cdecl, one argument: the frame. The two decoys are kStackDecoyHigh and
// kStackDecoyLow of call_thunk.h. EDI keeps ESP from before the pushes (the
// callee must preserve EDI in every convention in use); EBP restores our own
// frame whatever the callee did to ESP.
__asm__(R"(
  .text
  .globl kavrelin_call_thunk
kavrelin_call_thunk:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 8(%ebp), %ebx
  pushl $0x20000000
  pushl $0x40000000
  movl %esp, %edi
  movl 12(%ebx), %ecx
1:
  testl %ecx, %ecx
  jz 2f
  pushl 12(%ebx,%ecx,4)
  decl %ecx
  jmp 1b
2:
  movl 4(%ebx), %eax
  movl 8(%ebx), %edx
  call *0(%ebx)
  movl 8(%ebp), %ebx
  movl %eax, 32(%ebx)
  movl %esp, %ecx
  subl %edi, %ecx
  movl %ecx, 36(%ebx)
  leal -12(%ebp), %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");

namespace kavrelin::testing {

ThunkResult CallWithLayout(const void* function, uint32_t eax, uint32_t edx,
                           std::initializer_list<uint32_t> stack_arguments) {
  if (stack_arguments.size() > kMaxStackArguments)
    throw std::invalid_argument("too many arguments");
  ThunkFrame frame{};
  frame.function = function;
  frame.eax = eax;
  frame.edx = edx;
  frame.stack_count = static_cast<uint32_t>(stack_arguments.size());
  std::size_t index = 0;
  for (uint32_t argument : stack_arguments) frame.stack[index++] = argument;
  KavrelinCallThunk(&frame);
  return ThunkResult{frame.result, frame.stack_delta};
}

}  // namespace kavrelin::testing
