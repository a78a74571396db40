/*
 * Turns an instant into calendar fields, and those into the date texts and XMP metadata of a PDF.
 * CivilTimeOf does the arithmetic once; PdfDateText and XmpDateText only lay its fields out
 * through AppendDigits. XmpPacket puts one date text in all three of its date elements and escapes
 * the title and producer. Nothing here keeps state between calls.
 */
#include "platform/render/pdf_archive.h"

namespace kavrelin::render {
namespace {

// Fills from the right and pads with zeros: 5 in two digits gives "05". A value too long loses its
// leading digits, and a negative one would not give digits.
void AppendDigits(std::string& text, std::int64_t value, int digits) {
  std::string part(static_cast<std::size_t>(digits), '0');
  for (int index = digits - 1; index >= 0; --index, value /= 10)
    part[static_cast<std::size_t>(index)] = static_cast<char>('0' + value % 10);
  text += part;
}

// XML text with its five special characters escaped.
std::string XmlText(const std::string& text) {
  std::string escaped;
  // A single pass, so the "&" of an added entity is not escaped again. UTF-8 multibyte characters
  // pass through whole, as their bytes are all above ASCII.
  for (const char letter : text) {
    switch (letter) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += letter;
    }
  }
  return escaped;
}

}  // namespace

// Howard Hinnant's days-to-civil: no time zone, no thread-unsafe library
// call.
CivilTime CivilTimeOf(std::int64_t seconds) {
  constexpr std::int64_t kSecondsPerDay = 86400;
  const std::int64_t days = seconds / kSecondsPerDay;
  // Division truncates toward zero, so negative seconds would give a negative time of day; hence
  // the precondition.
  const std::int64_t of_day = seconds % kSecondsPerDay;
  // Counts days from 1 March of year 0, so that a leap day falls at the end of its year. 146097
  // days make one 400-year era.
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = shifted / 146097;
  const std::int64_t day_of_era = shifted - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Months count from March as 0. For 2026-05-19, shifted is 740060, era 5, day_of_era 9575,
  // year_of_era 26 and day_of_year 79; month_index is then 397 / 153 = 2 (May) and the day 79 - 61
  // + 1 = 19.
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  CivilTime time;
  time.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  time.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  // January and February close the year that began in March, so they belong to the next calendar
  // year.
  time.year = year_of_era + era * 400 + (time.month <= 2 ? 1 : 0);
  time.hour = static_cast<int>(of_day / 3600);
  time.minute = static_cast<int>(of_day / 60 % 60);
  time.second = static_cast<int>(of_day % 60);
  return time;
}

std::string PdfDateText(const CivilTime& time) {
  std::string text = "D:";
  AppendDigits(text, time.year, 4);
  for (const int part : {time.month, time.day, time.hour, time.minute, time.second})
    AppendDigits(text, part, 2);
  return text + "Z";
}

std::string XmpDateText(const CivilTime& time) {
  std::string text;
  AppendDigits(text, time.year, 4);
  text += '-';
  AppendDigits(text, time.month, 2);
  text += '-';
  AppendDigits(text, time.day, 2);
  text += 'T';
  AppendDigits(text, time.hour, 2);
  text += ':';
  AppendDigits(text, time.minute, 2);
  text += ':';
  AppendDigits(text, time.second, 2);
  return text + "Z";
}

std::string XmpPacket(const std::string& title, const std::string& producer,
                      const CivilTime& created) {
  const std::string date = XmpDateText(created);
  // The begin attribute holds the UTF-8 byte order mark, and part 2 with conformance B declares
  // PDF/A-2b.
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\"\n"
         "  xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
         "  xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
         "  xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
         "  xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
         XmlText(title) +
         "</rdf:li></rdf:Alt></dc:title>\n"
         "<xmp:CreateDate>" +
         date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date +
         "</xmp:ModifyDate>\n<xmp:MetadataDate>" + date +
         "</xmp:MetadataDate>\n"
         "<pdf:Producer>" +
         XmlText(producer) +
         "</pdf:Producer>\n"
         "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
         "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

}  // namespace kavrelin::render
