/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, so a character of several bytes
 * or units is handled whole.
 */
#include "platform/oracle/odbc_text.h"

#include "platform/sys/utf8.h"

namespace kavrelin::oracle {

WideText ToWide(const std::string& utf8) {
  WideText wide;
  wide.reserve(utf8.size());
  // NextCodePoint moves offset past what it read, so the loop has no step of its own.
  for (size_t offset = 0; offset < utf8.size();) {
    sys::EncodeUtf16(sys::NextCodePoint(utf8, offset),
                     [&wide](char16_t unit) { wide += static_cast<SQLWCHAR>(unit); });
  }
  return wide;
}

SecretWideText ToSecretWide(std::string_view utf8) {
  SecretWideText wide;
  wide.Reserve(utf8.size());  // never more UTF-16 units than UTF-8 bytes
  for (size_t offset = 0; offset < utf8.size();) {
    sys::EncodeUtf16(sys::NextCodePoint(utf8, offset),
                     [&wide](char16_t unit) { wide.PushBack(static_cast<SQLWCHAR>(unit)); });
  }
  return wide;
}

std::string FromWide(const SQLWCHAR* text, size_t length) {
  std::string utf8;
  // A starting size only: one unit such as U+015F takes two bytes.
  utf8.reserve(length);
  for (size_t index = 0; index < length;) {
    sys::AppendUtf8(utf8, sys::NextUtf16CodePoint(text, length, index));
  }
  return utf8;
}

}  // namespace kavrelin::oracle
