// What a PDF/A-2b file carries besides the pages (pdf_file.cpp writes it
// when the document asks for the profile): the XMP metadata packet, which
// must say what the document information says, and the sRGB profile of the
// output intent (Debian's icc-profiles-free, compiled in, so both builds
// embed the same bytes). The date helpers here serve the PDF's plain dates
// too, so the two forms of one instant always agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavrelin::render {

// How a PDF is written: as it always was, or as PDF/A-2b for archives.
enum class PdfProfile { Plain, PdfA2b };

// A moment in UTC as a calendar date and a time of day.
struct CivilTime {
  std::int64_t year = 1970;
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// seconds since 1970 (UTC, not negative) as a calendar date.
CivilTime CivilTimeOf(std::int64_t seconds);

// "D:20260519120000Z", the PDF's own date form.
std::string PdfDateText(const CivilTime& time);
// "2026-05-19T12:00:00Z", the XMP date form.
std::string XmpDateText(const CivilTime& time);

// The metadata packet of a PDF/A-2b file: its title, producer and dates,
// the same values as the document information dictionary; UTF-8.
std::string XmpPacket(const std::string& title, const std::string& producer,
                      const CivilTime& created);

// The ICC profile of the output intent: sRGB IEC61966-2.1, as
// icc-profiles-free ships it (srgb_profile.cpp, made at build time).
std::string_view SrgbIccProfile();
inline constexpr const char* kSrgbOutputCondition = "sRGB IEC61966-2.1";

}  // namespace kavrelin::render
