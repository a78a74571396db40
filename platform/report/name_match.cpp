#include "platform/report/name_match.h"

#include "platform/render/utf8.h"

namespace kavrelin::engine {
namespace {

char32_t FoldCodePoint(char32_t code_point) {
  switch (code_point) {
    case U'I':
    case U'ı':
    case U'İ':
      return U'i';
    case U'Ğ':
      return U'ğ';
    case U'Ş':
      return U'ş';
    default:
      break;
  }
  if (code_point >= U'A' && code_point <= U'Z') return code_point + 32;
  if (code_point >= 0xC0 && code_point <= 0xDE && code_point != 0xD7) return code_point + 32;
  return code_point;
}

}  // namespace

std::string FoldNameCase(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  std::size_t offset = 0;
  while (offset < name.size())
    render::AppendUtf8(folded, FoldCodePoint(render::NextCodePoint(name, offset)));
  return folded;
}

bool SameName(std::string_view left, std::string_view right) {
  bool ascii = true;
  for (char letter : left) ascii = ascii && static_cast<unsigned char>(letter) < 0x80;
  for (char letter : right) ascii = ascii && static_cast<unsigned char>(letter) < 0x80;
  if (!ascii) return FoldNameCase(left) == FoldNameCase(right);
  if (left.size() != right.size()) return false;
  for (std::size_t index = 0; index < left.size(); ++index) {
    const auto a = static_cast<unsigned char>(left[index]);
    const auto b = static_cast<unsigned char>(right[index]);
    if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != (b >= 'A' && b <= 'Z' ? b + 32 : b)) return false;
  }
  return true;
}

}  // namespace kavrelin::engine
