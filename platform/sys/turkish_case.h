// Lower case the Turkish way, one code point at a time: upper-case I is the
// capital of dotless ı and İ the capital of i; the other ASCII capitals, Ğ,
// Ş and the Latin-1 capitals (Ç, Ö, Ü and their neighbours) fold to their
// small letters. The preview's search and the engine's name matching share it.
#pragma once

namespace kavrelin::sys {

char32_t TurkishLowerCase(char32_t code_point);

}  // namespace kavrelin::sys
