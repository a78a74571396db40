#include "platform/sys/turkish_case.h"

namespace kavrelin::sys {
namespace {

constexpr char32_t kCaseDistance = 32;  // 'a' - 'A', and the same in Latin-1
constexpr char32_t kMultiplicationSign = 0xD7;

}  // namespace

char32_t TurkishLowerCase(char32_t code_point) {
  switch (code_point) {
    case U'I':
      return U'ı';
    case U'İ':
      return U'i';
    case U'Ğ':
      return U'ğ';
    case U'Ş':
      return U'ş';
    default:
      break;
  }
  if (code_point >= U'A' && code_point <= U'Z') return code_point + kCaseDistance;
  // Latin-1 capitals À to Þ, except the sign ×, which sits among them.
  if (code_point >= U'À' && code_point <= U'Þ' && code_point != kMultiplicationSign) {
    return code_point + kCaseDistance;
  }
  return code_point;
}

}  // namespace kavrelin::sys
