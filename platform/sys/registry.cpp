// The parts of the registry seam that both back ends share.
#include "platform/sys/registry.h"

#include "platform/sys/code_page.h"
#include "platform/sys/registry_value.h"
#include "platform/sys/utf8.h"

namespace kavrelin::sys {

std::string RegistryValue::ToText() const {
  switch (kind) {
    case Kind::Text:
      return text;
    case Kind::Integer:
      return std::to_string(integer);
    case Kind::Bytes:
      return SystemCodePageToUtf8(bytes);
  }
  return {};
}

namespace {

// The text as stored, UTF-16 up to the first zero, kept whole: a name with
// letters outside the ANSI code page (ServerName "KPROBEİş") must reach the
// data source by that name, never by a look-alike the code page makes of it
// ("KPROBEIs"). A text that is not valid UTF-16 cannot be kept exactly and
// is refused.
std::string TextUpToZero(const std::string& bytes) {
  std::u16string wide;
  for (std::size_t index = 0; index + 1 < bytes.size(); index += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[index]) |
                                            (static_cast<unsigned char>(bytes[index + 1]) << 8));
    if (unit == u'\0') break;
    wide.push_back(unit);
  }
  std::string text = Utf16ToUtf8(wide);
  if (Utf8ToUtf16(text) != wide) {
    throw RegistryError(SystemErrorMessage(kErrorCantRead) +
                            " (the text holds a UTF-16 surrogate without its pair)",
                        kErrorCantRead);
  }
  return text;
}

}  // namespace

// A case that returns has filled only the field its kind names; a case that breaks ends at the
// throw below.
RegistryValue DecodeRegistryValue(uint32_t type, const std::string& bytes) {
  RegistryValue value;
  switch (type) {
    case kRegSz:
    case kRegExpandSz:
      value.kind = RegistryValue::Kind::Text;
      value.text = TextUpToZero(bytes);
      return value;
    case kRegDword: {
      if (bytes.size() != 4) break;
      uint32_t bits = 0;
      for (std::size_t index = 0; index < 4; ++index) {
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
        // higher bits. The bytes 0A 01 00 00 give 0x0A + 0x100 = 266.
        bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[index])) << (8 * index);
      }
      value.kind = RegistryValue::Kind::Integer;
      // The same 32 bits are read as signed, so FF FF FF FF becomes -1.
      value.integer = static_cast<int32_t>(bits);
      return value;
    }
    case kRegBinary:
      value.kind = RegistryValue::Kind::Bytes;
      value.bytes = bytes;
      return value;
    default:
      break;
  }
  throw RegistryError(SystemErrorMessage(kErrorCantRead), kErrorCantRead);
}

}  // namespace kavrelin::sys
