/*
 * Checks the loading of report templates from their JSON text form and their binary form, CBOR
 * behind a short header, and the faults reported for input that does not load. Good templates are
 * compared by their saved text: load, save and load again must end in the same text. Bad ones must
 * throw TemplateFormatError, whose what() is one fixed message and whose Detail() tells the fault.
 * Nested and WithDetail build text inputs, Framed builds binary ones. The last test covers
 * LoadSharedTemplate, which hands out one parsed template for equal bytes.
 */
#include "platform/report/template_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/report/template_cbor.h"
#include "platform/report/template_error.h"
#include "platform/sys/base64.h"
#include "tests/support/test_files.h"

namespace kavrelin::engine {
namespace {

// Several tests depend on details of this letter: it is cut after 300 bytes, it is saved to make
// the binary samples, and the first "Belgesi" in it is the one in the name, which the test of
// shared templates replaces.
const char* const kLetterTemplate = R"({
  "kavrelin_template": 1,
  "name": "Üye Belgesi",
  "main_pipeline": "Pip_Rapor",
  "page": {"paper": "A4", "orientation": "portrait",
           "margins_um": {"left": 20000, "top": 15000, "right": 20000, "bottom": 15000}},
  "page_header": {"height_um": 12000, "components": [
    {"kind": "label", "left_um": 0, "top_um": 0, "width_um": 170000, "height_um": 6000,
     "text": "İSTANBUL TİCARET ODASI", "alignment": "center",
     "font": {"family": "DejaVu Sans", "size_pt": 14, "bold": true, "color": "#1F3A93"}},
    {"kind": "line", "left_um": 0, "top_um": 9000, "width_um": 170000, "height_um": 0, "pen_width_um": 300}]},
  "detail": {"height_um": 8000, "components": [
    {"kind": "memo", "left_um": 0, "top_um": 0, "width_um": 170000, "height_um": 5000,
     "text": "Sayın {yetkililer.YETKILIADI},", "word_wrap": true, "auto_height": true},
    {"kind": "field", "left_um": 120000, "top_um": 0, "width_um": 50000, "height_um": 5000,
     "pipeline": "Pip_Rapor", "field": "AIDAT", "display_format": "#.##0,00", "alignment": "right"},
    {"kind": "subreport", "left_um": 0, "top_um": 6000, "width_um": 170000, "height_um": 0,
     "pipeline": "telefonlar", "detail": {"height_um": 5000, "components": [
       {"kind": "field", "left_um": 0, "top_um": 0, "width_um": 60000, "height_um": 5000,
        "pipeline": "telefonlar", "field": "TELEFON"}]}}]},
  "page_footer": {"height_um": 8000, "components": [
    {"kind": "variable", "variable": "page_n_of_m", "display_format": "Sayfa ", "left_um": 0, "top_um": 0,
     "width_um": 170000, "height_um": 5000, "alignment": "right"},
    {"kind": "rectangle", "left_um": 0, "top_um": 0, "width_um": 170000, "height_um": 7000, "filled": false}]},
  "groups": [{"field": "KURUMNO", "new_page": true,
              "header": {"height_um": 6000, "components": []}}]
})";

TEST(TemplateLoaderTest, ReadsTheTextFormAndBothFormsRoundTrip) {
  const Template loaded = LoadTemplate(kLetterTemplate);
  EXPECT_EQ(loaded.name, "Üye Belgesi");
  EXPECT_EQ(loaded.main_pipeline, "Pip_Rapor");
  EXPECT_EQ(loaded.page.margin_left_um, 20000);
  ASSERT_TRUE(loaded.page_header);
  // Sizes are kept in tenths of a point: 14 becomes 140.
  EXPECT_EQ(loaded.page_header->components[0].font.size_tenths_pt, 140);
  EXPECT_TRUE(loaded.page_header->components[0].font.bold);
  EXPECT_EQ(loaded.page_header->components[0].font.color, (render::Color{0x1F, 0x3A, 0x93}));
  ASSERT_TRUE(loaded.detail);
  ASSERT_EQ(loaded.detail->components.size(), 3u);
  EXPECT_EQ(loaded.detail->components[2].sub_report->pipeline, "telefonlar");
  EXPECT_EQ(loaded.groups.at(0).field, "KURUMNO");
  // In order of first use, each name once: the main pipeline, then the one named only inside a
  // memo's braces, then the sub-report's. Pip_Rapor and telefonlar are each named twice in the
  // template.
  EXPECT_EQ(UsedPipelines(loaded),
            (std::vector<std::string>{"Pip_Rapor", "yetkililer", "telefonlar"}));

  const std::string text = SaveTemplateText(loaded);
  const std::string binary = SaveTemplateBinary(loaded);
  EXPECT_TRUE(HasBinaryTemplateMagic(binary));
  EXPECT_EQ(SaveTemplateText(LoadTemplate(text)), text);
  EXPECT_EQ(SaveTemplateText(LoadTemplate(binary)), text);
}

// Nested(3) gives "[[[]]]", well-formed JSON, so a syntax error cannot stand in for the depth
// limit.
std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

// Puts components into the detail band of an otherwise valid template. The argument may hold
// several, separated by commas; the first is reported as template.detail.components[0].
std::string WithDetail(const std::string& component) {
  return R"({"kavrelin_template": 1, "detail": {"height_um": 5000, "components": [)" + component +
         "]}}";
}

TEST(TemplateLoaderTest, RefusesBadTextTemplates) {
  const std::string big(kMaxTemplateBytes + 1, ' ');
  // The two entries that fill the page test a sum: 150000 + 150000 um is 300 mm, more than the
  // page offers. A depth of 100000 would exhaust the stack of a parser that recurses without a
  // limit.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", std::string(kLetterTemplate).substr(0, 300)},
      {"not JSON", "Sayın yetkili"},
      {"a JSON array", "[1, 2]"},
      {"no version", R"({"detail": {"height_um": 1000}})"},
      {"unknown version", R"({"kavrelin_template": 7})"},
      {"unknown key", R"({"kavrelin_template": 1, "detial": {}})"},
      {"unknown kind", WithDetail(R"({"kind": "chart"})")},
      {"no kind", WithDetail(R"({"left_um": 0})")},
      {"key of another kind", WithDetail(R"({"kind": "line", "text": "x"})")},
      {"field without pipeline", WithDetail(R"({"kind": "field", "field": "AD"})")},
      {"absurd size", WithDetail(R"({"kind": "label", "width_um": 99999999999})")},
      {"negative position", WithDetail(R"({"kind": "label", "left_um": -5})")},
      {"fractional micrometres", WithDetail(R"({"kind": "label", "left_um": 1.5})")},
      {"font size zero", WithDetail(R"({"kind": "label", "font": {"size_pt": 0}})")},
      {"bad colour", WithDetail(R"({"kind": "label", "font": {"color": "red"}})")},
      {"bad memo reference", WithDetail(R"({"kind": "memo", "text": "Sayın {yetkililer.}"})")},
      {"unclosed memo brace", WithDetail(R"({"kind": "memo", "text": "Sayın {yetkililer.AD"})")},
      {"margins fill the page",
       R"({"kavrelin_template": 1, "page": {"margins_um": {"left": 150000, "right": 150000}}})"},
      {"header and footer fill the page",
       R"({"kavrelin_template": 1, "page_header": {"height_um": 150000}, "page_footer": {"height_um": 150000}})"},
      {"sub-report in the page header",
       R"({"kavrelin_template": 1, "page_header": {"components": [{"kind": "subreport", "pipeline": "x"}]}})"},
      {"deeply nested", Nested(100000)},
      {"too large", big},
  };
  for (const auto& bad : cases) {
    try {
      LoadTemplate(bad.bytes);
      ADD_FAILURE() << bad.what << ": loaded";
    } catch (const TemplateFormatError& error) {
      // what() is the same for every fault. The detail need only be there; its wording is checked
      // in other tests.
      EXPECT_STREQ(error.what(), "Invalid Template Format") << bad.what;
      EXPECT_FALSE(error.Detail().empty()) << bad.what;
    }
  }
}

// A syntax error names the line and column (in characters) where the token
// the parser stopped at begins, and what it expected there.
TEST(TemplateLoaderTest, ASyntaxErrorSaysWhereAndWhatWasExpected) {
  // In the second entry the token "{" is at column 33; Ç, ğ and ı take two bytes each in UTF-8, so
  // counting bytes would give 36. For "tru" the column is 30, where the word begins, not 33, where
  // it breaks off. Input that is cut short is reported one column after its last character. The
  // depth fault carries no position.
  const struct {
    const char* what;
    std::string text;
    const char* detail;
  } cases[] = {
      {"a missing comma between members",
       "{\n  \"kavrelin_template\": 1,\n  \"name\": \"Üye Belgesi\"\n  \"detail\": {}\n}",
       "cannot parse: line 4, column 3: syntax error while parsing object - unexpected string "
       "literal; expected ',' or '}'"},
      {"a missing comma between elements, after Turkish letters",
       "{\"name\": \"Çağrı\", \"groups\": [{} {}]}",
       "cannot parse: line 1, column 33: syntax error while parsing array - unexpected '{'; "
       "expected ',' or ']'"},
      {"a comma before the end", "{\"kavrelin_template\": 1,\n}",
       "cannot parse: line 2, column 1: syntax error while parsing object key - unexpected '}'; "
       "expected string literal"},
      {"a missing colon", "{\"kavrelin_template\" 1}",
       "cannot parse: line 1, column 22: syntax error while parsing object separator - unexpected "
       "number literal; expected ':'"},
      {"cut short", "{\"kavrelin_template\": 1,\n  \"name\": \"x\"",
       "cannot parse: line 2, column 14: syntax error while parsing object - unexpected end of "
       "input; expected ',' or '}'"},
      {"a misspelt literal", "{\"detail\": {\"keep_together\": tru}}",
       "cannot parse: line 1, column 30: syntax error while parsing value - invalid literal"},
      {"something after the template", "{\"kavrelin_template\": 1} x",
       "cannot parse: line 1, column 26: syntax error while parsing value - invalid literal; "
       "expected end of input"},
      {"too deep", Nested(100), "cannot parse: nested deeper than 64 levels"},
  };
  for (const auto& bad : cases) {
    try {
      LoadTemplate(bad.text);
      ADD_FAILURE() << bad.what << ": loaded";
    } catch (const TemplateFormatError& error) {
      EXPECT_EQ(error.Detail(), bad.detail) << bad.what;
    }
  }
}

// The result is put into JSON strings as it is, so it must hold no line breaks, which the loader
// refuses in "data".
std::string GreyPngBase64() {
  return sys::EncodeBase64(
      testing::ReadFileOrEmpty(std::string(KAVRELIN_TEST_IMAGE_DIR) + "/grey.png"));
}

TEST(TemplateLoaderTest, ImagesAndBarcodesLoadDecodedAndRoundTrip) {
  const Template loaded = LoadTemplate(WithDetail(
      R"({"kind": "image", "data": ")" + GreyPngBase64() +
      R"(", "fit": "original", "pen_width_um": 300, "width_um": 20000, "height_um": 20000},
         {"kind": "field_image", "pipeline": "Pip_Rapor", "field": "LOGO"},
         {"kind": "barcode", "symbology": "qr", "qr_level": "H", "text": "No {Pip_Rapor.SAYI}"},
         {"kind": "barcode", "symbology": "code128", "pipeline": "uyeler", "field": "SICILNO",
          "show_text": false},
         {"kind": "image", "key": "ODA_LOGO-2.png", "fit": "stretch"})"));
  const std::vector<Component>& components = loaded.detail->components;
  // The picture is decoded while loading. The next line reads through this member, so an empty one
  // must end the test here.
  ASSERT_TRUE(components[0].image);
  EXPECT_EQ(components[0].image->width_px, 16);
  EXPECT_EQ(components[0].fit, ImageFit::Original);
  EXPECT_EQ(components[0].pen_width_um, 300);
  EXPECT_EQ(components[0].place, "template.detail.components[0]");
  EXPECT_EQ(components[1].fit, ImageFit::Keep) << "the default fit";
  EXPECT_EQ(components[1].pen_width_um, 0) << "an image has no border unless asked";
  EXPECT_EQ(components[2].qr_level, QrErrorLevel::H);
  EXPECT_FALSE(components[3].show_text);
  EXPECT_EQ(components[4].image_key, "ODA_LOGO-2.png");
  EXPECT_FALSE(components[4].image) << "a stored picture is read when the report runs";
  EXPECT_EQ(components[4].fit, ImageFit::Stretch);
  // There is no main pipeline here: the names come from an image field, the braces in a barcode
  // text and a barcode's field. Pip_Rapor, met twice, is listed once.
  EXPECT_EQ(UsedPipelines(loaded), (std::vector<std::string>{"Pip_Rapor", "uyeler"}));
  EXPECT_EQ(loaded.pdf_profile, render::PdfProfile::Plain) << "the default";
  const std::string text = SaveTemplateText(loaded);
  EXPECT_EQ(SaveTemplateText(LoadTemplate(text)), text);
  EXPECT_EQ(SaveTemplateText(LoadTemplate(SaveTemplateBinary(loaded))), text);
}

TEST(TemplateLoaderTest, OnlyPdfA2bIsAPdfProfile) {
  try {
    LoadTemplate(R"({"kavrelin_template": 1, "pdf_profile": "PDF/A-1b"})");
    ADD_FAILURE() << "PDF/A-1b loaded";
  } catch (const TemplateFormatError& error) {
    EXPECT_EQ(error.Detail(), "template.pdf_profile: unknown value \"PDF/A-1b\"");
  }
  const Template archive = LoadTemplate(R"({"kavrelin_template": 1, "pdf_profile": "PDF/A-2b"})");
  // Plain is the default, so a profile lost in saving would be seen here.
  EXPECT_EQ(LoadTemplate(SaveTemplateText(archive)).pdf_profile, render::PdfProfile::PdfA2b);
}

TEST(TemplateLoaderTest, RefusesBadImagesAndBarcodesAtTheirPlace) {
  // Expected for keys that break the rule in different ways: empty, with quotes and blanks, with
  // the non-ASCII "İ", and 31 characters long, one more than allowed.
  const char* const kBadKey =
      "template.detail.components[0].key: a key is 1 to 30 ASCII letters, digits, '_', '-' or '.'";
  // Is still recognised as a PNG and fails only in decoding, so it gives another message than data
  // of an unknown format.
  const std::string damaged = sys::EncodeBase64(
      testing::ReadFileOrEmpty(std::string(KAVRELIN_TEST_IMAGE_DIR) + "/damaged.png"));
  // Literal barcode text is checked while loading. "86900000ABCD" has the 12 characters EAN-13
  // needs, so the letters are the fault; in "Ağaç" it is the ğ, as ç belongs to ISO 8859-1. The
  // path ends in a key when that one key is at fault, and at the component when keys are missing
  // or exclude each other.
  const struct {
    std::string component;
    const char* detail;
  } cases[] = {
      {R"({"kind": "image"})", "template.detail.components[0]: \"data\" or \"key\" is missing"},
      {R"({"kind": "image", "key": "ODA_LOGO", "data": ")" + GreyPngBase64() + R"("})",
       "template.detail.components[0]: an image takes \"data\" or \"key\", not both"},
      {R"({"kind": "image", "key": 7})", "template.detail.components[0].key: a string is expected"},
      {R"({"kind": "image", "key": ""})", kBadKey},
      {R"({"kind": "image", "key": "ODA_LOGO' OR '1'='1"})", kBadKey},
      {R"({"kind": "image", "key": "İMZA"})", kBadKey},
      {R"({"kind": "image", "key": "A23456789012345678901234567890X"})", kBadKey},
      {R"({"kind": "image", "data": "not base64!"})",
       "template.detail.components[0].data: not base64 (RFC 4648, no line breaks)"},
      {R"({"kind": "image", "data": "R0lGODlh"})",
       "template.detail.components[0].data: not a PNG or JPEG image"},
      {R"({"kind": "image", "data": ")" + damaged + R"("})",
       "template.detail.components[0].data: the PNG data is damaged (end of stream)"},
      {R"({"kind": "image", "data": ")" + GreyPngBase64() + R"(", "fit": "zoom"})",
       "template.detail.components[0].fit: unknown value \"zoom\""},
      {R"({"kind": "field_image", "pipeline": "Pip_Rapor"})",
       "template.detail.components[0]: \"field\" is missing"},
      {R"({"kind": "barcode", "text": "1"})",
       "template.detail.components[0]: \"symbology\" is missing"},
      {R"({"kind": "barcode", "symbology": "ean13", "text": "86900000ABCD"})",
       "template.detail.components[0].text: EAN-13 takes 12 digits, or 13 with the check digit"},
      {R"({"kind": "barcode", "symbology": "code128", "text": "Ağaç"})",
       "template.detail.components[0].text: Invalid character in input data (ISO/IEC 8859-1 only)"},
      {R"({"kind": "barcode", "symbology": "code128", "qr_level": "H", "text": "1"})",
       "template.detail.components[0].qr_level: only a QR code has a level"},
      {R"({"kind": "barcode", "symbology": "qr", "text": "1", "pipeline": "a", "field": "b"})",
       "template.detail.components[0]: a barcode takes \"text\" or a field, not both"},
  };
  for (const auto& bad : cases) {
    try {
      LoadTemplate(WithDetail(bad.component));
      ADD_FAILURE() << bad.component << ": loaded";
    } catch (const TemplateFormatError& error) {
      EXPECT_EQ(error.Detail(), bad.detail);
    }
  }
}

TEST(TemplateLoaderTest, RefusesBadBinaryTemplates) {
  const std::string good = SaveTemplateBinary(LoadTemplate(kLetterTemplate));
  std::string wrong_version = good;
  // Byte 4 is the version, right after the four letters "KVTB".
  wrong_version[4] = 9;
  // 0xC4 opens a two-byte UTF-8 character, and nothing follows it.
  std::string bad_utf8 = EncodeBinaryTemplate({{"kavrelin_template", 1}, {"name", "\xC4"}});
  const std::string nested = EncodeBinaryTemplate(nlohmann::json::parse(Nested(200)));
  // The header is 9 bytes: magic, version and the payload length in four bytes, lowest first. Six
  // bytes end inside the length; one byte too few or too many disagrees with it. In the last entry
  // the length, 5, is right, but 0x9B announces an array with an eight-byte count and only four
  // bytes follow.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"header only", good.substr(0, 6)},
      {"truncated", good.substr(0, good.size() - 1)},
      {"padded", good + "x"},
      {"wrong version", wrong_version},
      {"text that is not UTF-8", bad_utf8},
      {"deeply nested", nested},
      {"a claimed huge array",
       std::string("KVTB\x01\x05\x00\x00\x00", 9) + std::string("\x9B\xFF\xFF\xFF\xFF", 5)},
  };
  for (const auto& bad : cases) {
    try {
      LoadTemplate(bad.bytes);
      ADD_FAILURE() << bad.what << ": loaded";
    } catch (const TemplateFormatError& error) {
      EXPECT_STREQ(error.what(), "Invalid Template Format") << bad.what;
    }
  }
  // A fault inside the CBOR tree names the offset of its byte in the stored
  // template, the 9 bytes of the header included: here the fourth byte of
  // the payload (0x1C, a reserved form), and the end of a map cut short.
  const struct {
    // 0xA1 is a map of one pair and 0x61 0x61 the key "a", so the reserved byte is at 9 + 3 = 12,
    // counted from 0. 0xA2 promises a second pair that never comes, and the input ends at 9 + 4 =
    // 13.
    std::string payload;
    const char* detail;
  } syntax_cases[] = {
      {std::string("\xA1\x61\x61\x1C", 4),
       "cannot parse: at byte 12: syntax error while parsing CBOR value: invalid byte: 0x1C"},
      {std::string("\xA2\x61\x61\x01", 4),
       "cannot parse: at byte 13: syntax error while parsing CBOR string: unexpected end of "
       "input"},
  };
  for (const auto& bad : syntax_cases) {
    // The payloads are shorter than 256 bytes, so the length fits its lowest byte and the other
    // three are zero.
    std::string bytes("KVTB\x01", 5);
    bytes.push_back(static_cast<char>(bad.payload.size()));
    bytes.append(3, '\0');
    try {
      LoadTemplate(bytes + bad.payload);
      ADD_FAILURE() << bad.detail << ": loaded";
    } catch (const TemplateFormatError& error) {
      EXPECT_EQ(error.Detail(), bad.detail);
    }
  }
  try {
    LoadTemplate(bad_utf8);
  } catch (const TemplateFormatError& error) {
    EXPECT_EQ(error.Detail(), "cannot parse: a text is not UTF-8");
  }
}

// Puts a valid header before a payload, with the length taken from the payload, lowest byte first:
// 200000 is 0x30D40 and is written 40 0D 03 00. A fault reported for the result therefore lies in
// the payload. The length must fit four bytes.
std::string Framed(const std::string& payload) {
  std::string bytes(kBinaryTemplateMagic);
  bytes += static_cast<char>(kBinaryTemplateVersion);
  for (int index = 0; index < 4; ++index)
    bytes += static_cast<char>((payload.size() >> (8 * index)) & 0xFFu);
  return bytes + payload;
}

// The CBOR reader recurses into every nested item, the chunks of an
// indefinite-length string among them: long runs of such heads ended the
// process (its stack) before the tree's own depth limit saw anything. Each
// is refused, and a string sent in chunks still loads.
TEST(TemplateLoaderTest, DeepCborItemsOfEveryKindAreRefusedWithoutCrashing) {
  // 64 levels are allowed: after 9 header bytes, at one byte an item, they fill offsets 9 to 72,
  // so the 65th item, at 73, is refused.
  const std::string too_deep = "cannot parse: at byte 73: nested too deeply";
  // The string opens at offset 9, and the item at 10 is already wrong, so the run is refused at
  // its second byte whatever its length.
  const std::string chunk =
      "cannot parse: at byte 10: a chunk of an indefinite-length string is not a definite "
      "string of its type";
  // The long payloads repeat one opening byte: 0x7F for text, 0x5F for bytes, 0x9F for an array,
  // 0xC6 for a tag, 0xBF for a map. The last entry is not deep at all: 0x41 starts a byte string
  // inside a text string.
  const struct {
    const char* what;
    std::string payload;
    std::string detail;
  } cases[] = {
      {"indefinite text strings", std::string(200000, '\x7F'), chunk},
      {"indefinite byte strings", std::string(50000, '\x5F'), chunk},
      {"indefinite arrays", std::string(100000, '\x9F'), too_deep},
      {"tags", std::string(100000, '\xC6') + '\x01', too_deep},
      {"indefinite maps", std::string(100000, '\xBF'), too_deep},
      {"a text chunk that is a byte string",
       std::string("\x7F\x41"
                   "a"
                   "\xFF",
                   4),
       chunk},
  };
  for (const auto& bad : cases) {
    try {
      LoadTemplate(Framed(bad.payload));
      ADD_FAILURE() << bad.what << ": loaded";
    } catch (const TemplateFormatError& error) {
      EXPECT_STREQ(error.what(), "Invalid Template Format") << bad.what;
      // rfind from position 0 tests for a prefix, so more text may follow the expected words.
      EXPECT_EQ(error.Detail().rfind(bad.detail, 0), 0U) << bad.what << ": " << error.Detail();
    }
  }
  nlohmann::json tree = nlohmann::json::parse(kLetterTemplate);
  // A two-letter name is encoded in three bytes, 0x62 and "ab", easy to find and replace.
  tree["name"] = "ab";
  const std::vector<std::uint8_t> definite = nlohmann::json::to_cbor(tree);
  std::string payload(definite.begin(), definite.end());
  // Two literals, because a hex escape takes in every hex digit after it, and "a" and "b" are hex
  // digits.
  const std::string whole =
      "\x62"
      "ab";
  const size_t at = payload.find(whole);
  ASSERT_NE(at, std::string::npos);
  // The same text in two chunks: 0x7F opens, 0x61 "a" and 0x61 "b" are the chunks, 0xFF closes.
  // Three bytes become six, so the header is made only afterwards, from the new length.
  payload.replace(at, whole.size(),
                  "\x7F\x61"
                  "a\x61"
                  "b\xFF");
  EXPECT_EQ(LoadTemplate(Framed(payload)).name, "ab");
}

// The shared form parses given bytes once while they are among the last few
// loaded, tells apart templates that differ by one byte, keeps nothing of
// bytes that do not load, and forgets the oldest beyond its bound.
TEST(TemplateLoaderTest, SharedTemplatesAreParsedOncePerBytesWithinABound) {
  const std::string letter = kLetterTemplate;
  std::string renamed = letter;
  // Both words have 7 letters, so the length of the bytes cannot tell the two templates apart.
  renamed.replace(renamed.find("Belgesi"), 7, "Belgesa");
  const std::shared_ptr<const Template> first = LoadSharedTemplate(letter);
  EXPECT_EQ(LoadSharedTemplate(letter), first);
  const std::shared_ptr<const Template> other = LoadSharedTemplate(renamed);
  EXPECT_NE(other, first);
  EXPECT_EQ(other->name, "Üye Belgesa");
  EXPECT_EQ(first->name, "Üye Belgesi");
  // Twice, because a failure kept from the first attempt would show only on the second.
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_THROW(LoadSharedTemplate(letter.substr(0, letter.size() - 2)), TemplateFormatError);
  // As many new templates as the bound allows push out the older ones. The variable first still
  // holds its template, so that memory cannot be used again and a different pointer below does
  // mean a new parse.
  for (size_t index = 0; index < kCachedTemplates; ++index) {
    std::string named = letter;
    named.replace(named.find("Belgesi"), 7, "Belge " + std::to_string(index));
    LoadSharedTemplate(named);
  }
  const std::shared_ptr<const Template> again = LoadSharedTemplate(letter);
  EXPECT_NE(again, first);  // parsed again: it had been forgotten
  EXPECT_EQ(SaveTemplateText(*again), SaveTemplateText(*first));
}

}  // namespace
}  // namespace kavrelin::engine
