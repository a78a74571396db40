// Turkish alphabetical order, from an exact table of our own, so that both
// builds sort the same (the Windows build links nothing but Windows' own
// DLLs, and ICU's data would be the largest part of the library). A test
// holds it to ICU's Turkish rules; it differs in one letter on purpose: Î
// is the capital of î here (MİLLÎ), where ICU reads it as I with a mark.
//   Letters: a b c ç d e f g ğ h ı i j k l m n o ö p q r s ş t u ü v w x y z
//   (q, w and x where the Latin alphabet has them), ahead of them the
//   digits 0 to 9, ahead of those blanks, punctuation and symbols of ASCII
//   and Latin-1 by code point; every other character after z, by code point.
//   Upper and lower case are one letter (I is the capital of ı, İ of i).
//   â ê î ô û and the other accented vowels of Latin-1 (à á ä ã å è é ë ì í
//   ï ò ó õ ù ú), ñ, ý and ÿ are their base letter (ö and ü are letters of
//   their own).
// Words compare letter by letter on the letters alone first; between words
// equal so, by their accents (none first, then acute, grave, circumflex,
// ring, diaeresis, tilde, as the marks rank in the Unicode collation
// table), then small letters before capitals, letter by letter, as ICU's
// Turkish rules order them; the code points decide the rest, so the order
// is total.
#pragma once

#include <string_view>

namespace kavrelin::sys {

// Negative, zero or positive as `left` sorts before, with or after `right`
// (zero only for equal texts). Both are UTF-8.
int CompareTurkish(std::string_view left, std::string_view right);

}  // namespace kavrelin::sys
