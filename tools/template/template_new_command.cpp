// kavrelin template new: a first template for a stored query, made from the
// columns the query really returns: a title band with the query's name and
// the column captions, one detail line with every column, and a page footer
// with "Sayfa N / M".
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/render/text_metrics.h"
#include "platform/report/template_loader.h"
#include "platform/sys/atomic_file.h"
#include "tools/command/command_line.h"
#include "tools/command/exit_codes.h"
#include "tools/template/template_authoring.h"
#include "tools/template/template_fit.h"
#include "tools/template/template_session.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kCommand = "template new";
constexpr int kMarginUm = 15000;
constexpr int kLineUm = 5000;
constexpr int kGapUm = 1000;            // between one column and the next
constexpr int kNarrowestUm = 8000;      // when the columns must share too little room
constexpr int kWidestUm = 80000;        // a column of long values wraps or is cut beyond
constexpr int kSampleRows = 200;        // the rows whose values size the columns
constexpr int kGuessedCharacters = 24;  // a column's declared size, when no row shows it
constexpr int kCaptionTenths = 80;
constexpr int kFieldTenths = 90;
constexpr const char* kDateFormat = "dd.mm.yyyy";
constexpr const char* kWidestDate = "00.00.0000";
constexpr int kCaptionUm = 6000;
constexpr int kTitleUm = 12000;
constexpr int kFooterUm = 6000;
// A BLOB column is a picture (a logo, a signature): a box this wide and
// high, the picture kept in proportion inside it.
constexpr int kPictureWidthUm = 25000;
constexpr int kPictureHeightUm = 15000;

constexpr const char* kHelp =
    R"(usage: kavrelin template new --sql ID [--member N] [--out FILE [--force]]

Writes a first template for stored query ID (rb_sql), from the columns it
returns on the store the library is configured for (run with member number N,
default 0, bound to its bind variable): a title band with the query's name
and the column captions, one detail line with every column, each as wide as
its caption or its widest value among the first 200 rows, landscape when
portrait is too narrow (numbers right aligned, dates as dd.mm.yyyy, a BLOB
column as its picture) and a page footer with "Sayfa N / M". It goes to FILE, or to standard output. An existing FILE
(perhaps already edited) is kept unless --force is given. Preview it with
"kavrelin template preview FILE --member N --sql ID".
)";

int Usage(const std::string& reason) { return UsageFailure(kCommand, reason); }

engine::Component Text(engine::ComponentKind kind, int left_um, int width_um, int size_tenths) {
  engine::Component component;
  component.kind = kind;
  component.left_um = left_um;
  component.width_um = width_um;
  component.height_um = kLineUm;
  component.font.size_tenths_pt = size_tenths;
  return component;
}

int RoundUpToMm(int um) { return (um + 999) / 1000 * 1000; }

bool IsNumeric(engine::ValueKind kind) {
  return kind == engine::ValueKind::Integer || kind == engine::ValueKind::Number;
}

bool IsText(engine::ValueKind kind) {
  return kind == engine::ValueKind::Text || kind == engine::ValueKind::Memo;
}

// The room each column asks for, gap included: its caption or its widest
// value among the first rows, as they print; with no rows, its declared size
// in digits (up to kGuessedCharacters). Leaves the view on its first row.
struct ColumnNeeds {
  std::vector<int> needs_um;
  // Each column's widest word (or caption), gap included: a text column
  // that must wrap is never narrower, so no word breaks between letters.
  std::vector<int> words_um;
  // What each asks for without the kWidestUm cap: a column narrower wraps.
  std::vector<int> whole_um;
  bool from_values = false;  // false: the query gave no rows to measure
};

// The widest blank-separated word of text.
int WidestWordUm(render::TextMetrics& metrics, const render::Font& font, const std::string& text) {
  int widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start)
      widest = std::max(widest, metrics.TextWidthUm(font, text.substr(start, end - start)));
    start = end + 1;
  }
  return widest;
}

ColumnNeeds MeasureColumns(engine::DataView& columns) {
  const std::unique_ptr<render::TextMetrics> metrics = render::CreateTextMetrics();
  render::Font caption_font, field_font;
  caption_font.size_tenths_pt = kCaptionTenths;
  caption_font.bold = true;
  field_font.size_tenths_pt = kFieldTenths;
  const int count = columns.FieldCount();
  ColumnNeeds result;
  std::vector<int>& needs = result.needs_um;
  std::vector<int>& words = result.words_um;
  needs.resize(static_cast<std::size_t>(count));
  words.resize(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) {
    int widest = metrics->TextWidthUm(caption_font, columns.FieldName(index));
    if (columns.FieldKind(index) == engine::ValueKind::DateTime)
      widest = std::max(widest, metrics->TextWidthUm(field_font, kWidestDate));
    if (columns.FieldKind(index) == engine::ValueKind::Blob)
      widest = std::max(widest, kPictureWidthUm - kGapUm);
    needs[static_cast<std::size_t>(index)] = widest;
    words[static_cast<std::size_t>(index)] = widest;
  }
  columns.First();
  result.from_values = !columns.Eof();
  for (int row = 0; row < kSampleRows && !columns.Eof(); ++row, columns.Next()) {
    for (int index = 0; index < count; ++index) {
      const engine::ValueKind kind = columns.FieldKind(index);
      if (kind == engine::ValueKind::DateTime || kind == engine::ValueKind::Blob) continue;
      const std::string value = columns.FieldText(index);
      int& need = needs[static_cast<std::size_t>(index)];
      need = std::max(need, metrics->TextWidthUm(field_font, value));
      int& word = words[static_cast<std::size_t>(index)];
      word = std::max(word, WidestWordUm(*metrics, field_font, value));
    }
  }
  columns.First();
  for (int index = 0; !result.from_values && index < count; ++index) {
    const int size = std::min(columns.FieldSize(index), kGuessedCharacters);
    if (size <= 0 || columns.FieldKind(index) == engine::ValueKind::DateTime) continue;
    int& need = needs[static_cast<std::size_t>(index)];
    need = std::max(
        need, metrics->TextWidthUm(field_font, std::string(static_cast<std::size_t>(size), '0')));
  }
  for (const int need : needs) result.whole_um.push_back(RoundUpToMm(need + kGapUm));
  for (int& need : needs) need = RoundUpToMm(std::min(need, kWidestUm) + kGapUm);
  for (std::size_t index = 0; index < words.size(); ++index)
    words[index] = std::min(needs[index], RoundUpToMm(std::min(words[index], kWidestUm) + kGapUm));
  return result;
}

// The columns' widths on a body of body_um: what each asks for, the room
// left over shared by the text columns. When they ask for more than there
// is, numbers and dates keep their room (cut, they would show as ####) and
// the text columns give way, their values wrapping: each keeps room for its
// widest word (and at least kNarrowestUm), and the rest of the room is
// shared in proportion to what each asked for beyond that. Only when even
// that cannot be does every column take its share in proportion.
struct ColumnWidths {
  std::vector<int> widths_um;
  std::vector<bool> wrapped;  // narrower than its caption or a value: it wraps
};

ColumnWidths ColumnWidthsUm(engine::DataView& columns, const ColumnNeeds& measured, int body_um) {
  const std::vector<int>& needs = measured.needs_um;
  ColumnWidths result{needs, std::vector<bool>(needs.size(), false)};
  std::vector<int>& widths = result.widths_um;
  const auto is_text = [&columns](std::size_t index) {
    return IsText(columns.FieldKind(static_cast<int>(index)));
  };
  long long total = 0, fixed = 0, least = 0, beyond = 0;
  int text_columns = 0;
  std::vector<int> floors(needs.size(), 0);
  for (std::size_t index = 0; index < needs.size(); ++index) {
    total += needs[index];
    if (!is_text(index)) {
      fixed += needs[index];
      continue;
    }
    ++text_columns;
    floors[index] = std::min(needs[index], std::max(kNarrowestUm, measured.words_um[index]));
    least += floors[index];
    beyond += needs[index] - floors[index];
  }
  const auto wrap_narrow = [&]() {
    for (std::size_t index = 0; index < needs.size(); ++index)
      result.wrapped[index] = is_text(index) && widths[index] < measured.whole_um[index];
    return result;
  };
  if (total <= body_um) {
    if (text_columns == 0) return result;
    const int extra = static_cast<int>((body_um - total) / text_columns / 1000 * 1000);
    for (std::size_t index = 0; index < needs.size(); ++index)
      if (is_text(index)) widths[index] += extra;
    return wrap_narrow();
  }
  const long long room = body_um - fixed - least;
  if (text_columns > 0 && room >= 0) {
    for (std::size_t index = 0; index < needs.size(); ++index) {
      if (!is_text(index)) continue;
      const long long share = beyond > 0 ? (needs[index] - floors[index]) * room / beyond : 0;
      widths[index] = floors[index] + static_cast<int>(share / 1000 * 1000);
    }
    return wrap_narrow();
  }
  for (std::size_t index = 0; index < needs.size(); ++index) {
    widths[index] = std::max(kNarrowestUm, static_cast<int>(static_cast<long long>(needs[index]) *
                                                            body_um / total / 1000 * 1000));
  }
  return wrap_narrow();
}

engine::Template Scaffold(const std::string& name, engine::DataView& columns,
                          const ColumnNeeds& measured) {
  engine::Template result;
  result.name = name;
  const int count = columns.FieldCount();
  result.page.margin_left_um = result.page.margin_right_um = kMarginUm;
  result.page.margin_top_um = result.page.margin_bottom_um = kMarginUm;
  const std::vector<int>& needs = measured.needs_um;
  long long needed = 0;
  for (const int need : needs) needed += need;
  result.page.landscape = needed > result.page.PageWidthUm() - 2 * kMarginUm;
  const int body_um = result.page.PageWidthUm() - 2 * kMarginUm;
  const ColumnWidths sized = ColumnWidthsUm(columns, measured, body_um);
  const std::vector<int>& widths = sized.widths_um;

  // The title: the query's name, and the column captions below it.
  result.title = std::make_unique<engine::Band>();
  result.title->height_um = kTitleUm + kCaptionUm;
  engine::Component title = Text(engine::ComponentKind::Label, 0, body_um, 140);
  title.text = name;
  title.height_um = 8000;
  title.font.bold = true;
  result.title->components.push_back(std::move(title));
  result.detail = std::make_unique<engine::Band>();
  result.detail->height_um = kLineUm;
  int left_um = 0;
  for (int index = 0; index < count; ++index) {
    const engine::ValueKind kind = columns.FieldKind(index);
    const render::Alignment alignment =
        IsNumeric(kind) ? render::Alignment::Right : render::Alignment::Left;
    const int width_um = widths[static_cast<std::size_t>(index)] - kGapUm;
    engine::Component caption =
        Text(engine::ComponentKind::Label, left_um, width_um, kCaptionTenths);
    caption.top_um = kTitleUm;
    caption.text = columns.FieldName(index);
    caption.font.bold = true;
    caption.alignment = alignment;
    engine::Component field = Text(engine::ComponentKind::Field, left_um, width_um, kFieldTenths);
    field.pipeline = "Pip_Rapor";
    field.field = columns.FieldName(index);
    field.alignment = alignment;
    // A column narrower than its text shows all of it, on more lines.
    if (sized.wrapped[static_cast<std::size_t>(index)]) {
      for (engine::Component* text : {&caption, &field}) {
        text->word_wrap = true;
        text->auto_height = true;
      }
    }
    result.title->components.push_back(std::move(caption));
    if (kind == engine::ValueKind::DateTime) field.display_format = kDateFormat;
    if (kind == engine::ValueKind::Blob) {
      field.kind = engine::ComponentKind::FieldImage;
      field.height_um = kPictureHeightUm;
      field.fit = engine::ImageFit::Keep;
      field.pen_width_um = 0;
      field.word_wrap = field.auto_height = false;
      result.detail->height_um = std::max(result.detail->height_um, kPictureHeightUm);
    }
    result.detail->components.push_back(std::move(field));
    left_um += widths[static_cast<std::size_t>(index)];
  }
  engine::Component rule;
  rule.kind = engine::ComponentKind::Line;
  rule.top_um = kTitleUm + kCaptionUm - 500;
  rule.width_um = body_um;
  result.title->components.push_back(std::move(rule));

  result.page_footer = std::make_unique<engine::Band>();
  result.page_footer->height_um = kFooterUm;
  engine::Component pages = Text(engine::ComponentKind::SystemVariable, 0, body_um, 80);
  pages.variable = engine::SystemVariableKind::PageNofM;
  pages.display_format = "Sayfa ";
  pages.alignment = render::Alignment::Right;
  result.page_footer->components.push_back(std::move(pages));
  return result;
}

}  // namespace

int RunTemplateNew(const Arguments& arguments) {
  std::string sql_id, member = "0", out;
  bool force = false;
  auto app = NewCommandLine(kCommand);
  app->add_option("--sql", sql_id);
  app->add_option("--member", member);
  app->add_option("--out", out);
  app->add_flag("--force", force);
  if (const std::optional<int> answered = ParseOrAnswer(*app, arguments, kCommand, kHelp))
    return *answered;
  if (!IsNumberArgument(sql_id)) return Usage("--sql needs the id of a stored query");
  if (!IsNumberArgument(member)) return Usage("--member needs a member number");
  std::error_code exists_error;
  if (!out.empty() && !force && std::filesystem::exists(out, exists_error))
    return Usage(out + " exists; give --force to replace it");
  Tdm_DLLRapor module;
  try {
    LogOnAsLibrary(module);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template new: %s\n", error.what());
    return kLogonFailed;
  }
  std::string text;
  try {
    PrepareStoredQuery(module, sql_id, -1);
    std::string name = module.Ora_SQL.FieldByName("SQLADI").AsString();
    if (name.empty()) name = "Rapor " + sql_id;
    if (module.DsRapor.VariableCount() == 1) module.DsRapor.SetVariable(0, member);
    module.DsRapor.Open();
    engine::DataView& columns = *module.Pip_Rapor.View();
    const ColumnNeeds measured = MeasureColumns(columns);
    if (!measured.from_values) {
      std::fprintf(stderr,
                   "kavrelin template new: stored query %s gives no rows for member %s; the "
                   "columns are sized by their captions and declared sizes (give --member N to "
                   "size them by a member's values)\n",
                   sql_id.c_str(), member.c_str());
    }
    text = engine::SaveTemplateText(Scaffold(name, columns, measured));
    engine::LoadTemplate(text);  // what we write must load
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template new: %s\n", error.what());
    return kFailed;
  }
  if (out.empty()) {
    std::fputs(text.c_str(), stdout);
    return kSuccess;
  }
  try {
    sys::WriteContentAtomically(out, text);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template new: %s\n", error.what());
    return kOutputNotWritten;
  }
  std::fprintf(stderr, "kavrelin template new: %s, %d columns of stored query %s\n", out.c_str(),
               module.Pip_Rapor.View()->FieldCount(), sql_id.c_str());
  return kSuccess;
}

}  // namespace kavrelin::tools
