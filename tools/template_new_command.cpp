// kavrelin template new: a first template for a stored query, made from the
// columns the query really returns: a title band with the query's name and
// the column captions, one detail line with every column, and a page footer
// with "Sayfa N / M".
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/report/template_loader.h"
#include "platform/sys/atomic_file.h"
#include "tools/command_line.h"
#include "tools/exit_codes.h"
#include "tools/template_authoring.h"
#include "tools/template_fit.h"
#include "tools/template_session.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kCommand = "template new";
constexpr int kMarginUm = 15000;
constexpr int kPortraitColumns = 6;  // more columns: landscape
constexpr int kLineUm = 5000;
constexpr int kCaptionUm = 6000;
constexpr int kTitleUm = 12000;
constexpr int kFooterUm = 6000;

constexpr const char* kHelp =
    R"(usage: kavrelin template new --sql ID [--member N] [--out FILE [--force]]

Writes a first template for stored query ID (rb_sql), from the columns it
returns on the store the library is configured for (run with member number N,
default 0, bound to its bind variable): a title band with the query's name
and the column captions, one detail line with every column
(numbers right aligned, dates as dd.mm.yyyy) and a page footer with
"Sayfa N / M". It goes to FILE, or to standard output. An existing FILE
(perhaps already edited) is kept unless --force is given. Preview it with
"kavrelin template preview FILE --member N --sql ID".
)";

int Usage(const std::string& reason) { return UsageFailure(kCommand, reason); }

bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() <= 9 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// Sets what the scaffold's text components share. The top is left at its default, so a component
// that is not at the top of its band must set top_um itself.
engine::Component Text(engine::ComponentKind kind, int left_um, int width_um, int size_tenths) {
  engine::Component component;
  component.kind = kind;
  component.left_um = left_um;
  component.width_um = width_um;
  component.height_um = kLineUm;
  component.font.size_tenths_pt = size_tenths;
  return component;
}

engine::Template Scaffold(const std::string& name, engine::DataView& columns) {
  engine::Template result;
  result.name = name;
  const int count = columns.FieldCount();
  result.page.landscape = count > kPortraitColumns;
  result.page.margin_left_um = result.page.margin_right_um = kMarginUm;
  result.page.margin_top_um = result.page.margin_bottom_um = kMarginUm;
  const int body_um = result.page.PageWidthUm() - 2 * kMarginUm;
  const int column_um = count > 0 ? body_um / count / 1000 * 1000 : body_um;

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
  for (int index = 0; index < count; ++index) {
    const engine::ValueKind kind = columns.FieldKind(index);
    const bool number = kind == engine::ValueKind::Integer || kind == engine::ValueKind::Number;
    const render::Alignment alignment = number ? render::Alignment::Right : render::Alignment::Left;
    engine::Component caption =
        Text(engine::ComponentKind::Label, index * column_um, column_um - 1000, 80);
    caption.top_um = kTitleUm;
    caption.text = columns.FieldName(index);
    caption.font.bold = true;
    caption.alignment = alignment;
    result.title->components.push_back(std::move(caption));
    engine::Component field =
        Text(engine::ComponentKind::Field, index * column_um, column_um - 1000, 90);
    field.pipeline = "Pip_Rapor";
    field.field = columns.FieldName(index);
    field.alignment = alignment;
    if (kind == engine::ValueKind::DateTime) field.display_format = "dd.mm.yyyy";
    result.detail->components.push_back(std::move(field));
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
  if (!IsNumber(sql_id)) return Usage("--sql needs the id of a stored query");
  if (!IsNumber(member)) return Usage("--member needs a member number");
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
    text = engine::SaveTemplateText(Scaffold(name, *module.Pip_Rapor.View()));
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
