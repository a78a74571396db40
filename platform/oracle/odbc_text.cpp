#include "platform/oracle/odbc_text.h"

#include "platform/sys/utf8.h"

namespace kavrelin::oracle {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Decodes one code point at `index`, advancing it; malformed input yields
// U+FFFD and consumes one byte.
char32_t DecodeUtf8(const std::string& text, size_t& index) {
  const auto lead = static_cast<unsigned char>(text[index]);
  size_t length = 1;
  char32_t code = lead;
  char32_t minimum = 0;
  if (lead < 0x80U) {
    ++index;
    return code;
  }
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2, code = lead & 0x1FU, minimum = 0x80;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3, code = lead & 0x0FU, minimum = 0x800;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4, code = lead & 0x07U, minimum = 0x10000;
  } else {
    ++index;
    return kReplacement;
  }
  if (index + length > text.size()) {
    ++index;
    return kReplacement;
  }
  for (size_t offset = 1; offset < length; ++offset) {
    const auto byte = static_cast<unsigned char>(text[index + offset]);
    if (!IsContinuation(byte)) {
      ++index;
      return kReplacement;
    }
    code = (code << 6U) | (byte & 0x3FU);
  }
  index += length;
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
  return code;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0U | (code >> 6U));
    out += static_cast<char>(0x80U | (code & 0x3FU));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0U | (code >> 12U));
    out += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
    out += static_cast<char>(0x80U | (code & 0x3FU));
  } else {
    out += static_cast<char>(0xF0U | (code >> 18U));
    out += static_cast<char>(0x80U | ((code >> 12U) & 0x3FU));
    out += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
    out += static_cast<char>(0x80U | (code & 0x3FU));
  }
}

}  // namespace

WideText ToWide(const std::string& utf8) {
  WideText wide;
  wide.reserve(utf8.size());
  size_t index = 0;
  while (index < utf8.size()) {
    char32_t code = DecodeUtf8(utf8, index);
    if (code >= 0x10000) {
      code -= 0x10000;
      wide += static_cast<SQLWCHAR>(0xD800U + (code >> 10U));
      wide += static_cast<SQLWCHAR>(0xDC00U + (code & 0x3FFU));
    } else {
      wide += static_cast<SQLWCHAR>(code);
    }
  }
  return wide;
}

SecretWideText ToSecretWide(std::string_view utf8) {
  SecretWideText wide;
  wide.Reserve(utf8.size());  // never more UTF-16 units than UTF-8 bytes
  size_t offset = 0;
  while (offset < utf8.size()) {
    char32_t code = sys::NextCodePoint(utf8, offset);
    if (code >= 0x10000) {
      code -= 0x10000;
      wide.PushBack(static_cast<SQLWCHAR>(0xD800U + (code >> 10U)));
      wide.PushBack(static_cast<SQLWCHAR>(0xDC00U + (code & 0x3FFU)));
    } else {
      wide.PushBack(static_cast<SQLWCHAR>(code));
    }
  }
  return wide;
}

std::string FromWide(const SQLWCHAR* text, size_t length) {
  std::string utf8;
  utf8.reserve(length);
  for (size_t index = 0; index < length; ++index) {
    char32_t code = text[index];
    if (code >= 0xD800 && code <= 0xDBFF && index + 1 < length && text[index + 1] >= 0xDC00 &&
        text[index + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10U) + (static_cast<char32_t>(text[index + 1]) - 0xDC00);
      ++index;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = kReplacement;
    }
    AppendUtf8(utf8, code);
  }
  return utf8;
}

size_t CharacterCount(const std::string& utf8) {
  size_t count = 0;
  for (char ch : utf8) {
    if (!IsContinuation(static_cast<unsigned char>(ch))) ++count;
  }
  return count;
}

std::string FirstCharacters(const std::string& utf8, size_t count) {
  size_t seen = 0;
  for (size_t index = 0; index < utf8.size(); ++index) {
    if (!IsContinuation(static_cast<unsigned char>(utf8[index]))) {
      if (seen == count) return utf8.substr(0, index);
      ++seen;
    }
  }
  return utf8;
}

}  // namespace kavrelin::oracle
