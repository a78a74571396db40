#include "platform/report/name_match.h"

#include "platform/sys/ascii_case.h"
#include "platform/sys/turkish_case.h"
#include "platform/sys/utf8.h"

namespace kavrelin::engine {
namespace {

// The Turkish lower case, with dotless ı taken as i too: a name typed with
// either i finds its row.
char32_t FoldCodePoint(char32_t code_point) {
  const char32_t lower = sys::TurkishLowerCase(code_point);
  return lower == U'ı' ? U'i' : lower;
}

}  // namespace

std::string FoldNameCase(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  std::size_t offset = 0;
  while (offset < name.size())
    sys::AppendUtf8(folded, FoldCodePoint(sys::NextCodePoint(name, offset)));
  return folded;
}

bool SameName(std::string_view left, std::string_view right) {
  bool ascii = true;
  for (char letter : left) ascii = ascii && static_cast<unsigned char>(letter) < 0x80;
  for (char letter : right) ascii = ascii && static_cast<unsigned char>(letter) < 0x80;
  if (!ascii) return FoldNameCase(left) == FoldNameCase(right);
  return sys::EqualsIgnoringAsciiCase(left, right);
}

}  // namespace kavrelin::engine
