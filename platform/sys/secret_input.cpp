#include "platform/sys/secret_input.h"

namespace kavrelin::sys {
namespace {

// Room for any password a person types, so the line is not moved while it
// grows (a move would wipe the old block, but need not happen at all).
constexpr std::size_t kLineRoom = 256;

}  // namespace

std::optional<SecretText> ReadSecretLine(std::FILE* in) {
  std::setvbuf(in, nullptr, _IONBF, 0);
  SecretText line;
  line.Reserve(kLineRoom);
  bool any = false;
  bool pending_return = false;  // a CR is part of the line unless LF follows
  for (int next = std::fgetc(in); next != EOF; next = std::fgetc(in)) {
    any = true;
    if (next == '\n') return line;
    if (pending_return) line.PushBack('\r');
    pending_return = next == '\r';
    if (!pending_return) line.PushBack(static_cast<char>(next));
  }
  if (!any) return std::nullopt;
  return line;
}

}  // namespace kavrelin::sys
