// UTF-8 by characters, on the codec of platform/sys/utf8.h: what edits and
// field cuts need. Invalid bytes count as one character each, so a cut never
// splits a valid sequence.
#pragma once

#include <string>
#include <string_view>

namespace kavrelin::ui {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(char32_t character);
// Number of characters in text.
std::size_t CharacterCount(std::string_view text);
// The first max_characters characters of text.
std::string CutToCharacters(std::string_view text, std::size_t max_characters);
// text without its last character.
std::string DropLastCharacter(std::string_view text);

}  // namespace kavrelin::ui
