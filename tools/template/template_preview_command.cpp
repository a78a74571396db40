// kavrelin template preview: a template file rendered against the real store
// for one member, to the terminal preview, a PNG or a PDF; with --watch
// again every time the file is saved. A template that cannot be loaded or
// does not fit the store shows its faults with their place and reason
// instead of the pages.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/render/document_writer.h"
#include "platform/render/render_text.h"
#include "platform/sys/file_text.h"
#include "platform/ui/toolkit.h"
#include "tools/command/command_line.h"
#include "tools/command/exit_codes.h"
#include "tools/host/report_terminal.h"
#include "tools/template/template_authoring.h"
#include "tools/template/template_session.h"

namespace kavrelin::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCommand = "template preview";
constexpr auto kPollInterval = std::chrono::milliseconds(200);
constexpr const char* kClearScreen = "\033[H\033[2J";

constexpr const char* kHelp =
    R"(usage: kavrelin template preview FILE --member N [--sql ID | --item ID] [--out OUT] [--watch]

Renders the template FILE for member N against the store the library is
configured for (the registry's ServerName, the report account settings), as
a report run would: the stored query ID (--sql; or --item's own SQLID) with
the member number bound, the member's detail data, the address setting of
the store (the address dialog is not shown: all addresses). The pages go to
the terminal preview (as text when standard output is no terminal), or to
OUT (.pdf, .png or .txt; --out may be given more than once). A template that cannot
be read or does not fit the store is shown with the place and reason of each
fault instead.

  --watch   render again every time FILE is saved, until interrupted; without
            --out the latest pages are printed as text
)";

struct PreviewOptions {
  std::string file;
  PreviewRun run;
  std::vector<std::string> outs;
  bool watch = false;
};

int Usage(const std::string& reason) { return UsageFailure(kCommand, reason); }

// nullopt with the exit code in result when the command ends here.
std::optional<PreviewOptions> Parse(const Arguments& arguments, int& result) {
  PreviewOptions options;
  std::string item;
  auto app = NewCommandLine(kCommand);
  app->add_option("file", options.file);
  app->add_option("--member", options.run.member);
  app->add_option("--sql", options.run.sql_id);
  app->add_option("--item", item);
  app->add_option("--out", options.outs);
  app->add_flag("--watch", options.watch);
  if (const std::optional<int> answered = ParseOrAnswer(*app, arguments, kCommand, kHelp))
    return result = *answered, std::nullopt;
  if (options.file.empty()) return result = Usage("the template FILE is missing"), std::nullopt;
  if (!IsNumberArgument(options.run.member))
    return result = Usage("--member needs a member number"), std::nullopt;
  if (!options.run.sql_id.empty() && !IsNumberArgument(options.run.sql_id))
    return result = Usage("--sql needs a number"), std::nullopt;
  if (!item.empty()) {
    if (!IsNumberArgument(item)) return result = Usage("--item needs a number"), std::nullopt;
    options.run.item_id = std::stoi(item);
  }
  if (options.run.sql_id.empty() && item.empty())
    return result = Usage("which stored query: give --sql ID or --item ID"), std::nullopt;
  return options;
}

std::string ReadText(const std::string& path) { return sys::ReadFileText(path); }

// When the file was last saved, as far as a poll can tell: an editor that
// saves by renaming a new file over the old one changes the time too.
std::optional<fs::file_time_type> SavedAt(const std::string& path) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return time;
}

std::string Clock() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&now));
  return text;
}

// One rendering; its exit code (kSuccess when the pages were made).
int RenderOnce(Tdm_DLLRapor& module, const PreviewOptions& options) {
  render::Document document;
  try {
    document = RenderForMember(module, ReadText(options.file), options.run);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s %s:\n%s\n", Clock().c_str(), options.file.c_str(), error.what());
    return dynamic_cast<const NoRowsError*>(&error) ? kReportNotProduced : kFailed;
  }
  try {
    for (const std::string& out : options.outs) render::WriteDocument(document, out);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s %s: %s\n", Clock().c_str(), options.file.c_str(), error.what());
    return kOutputNotWritten;
  }
  if (options.outs.empty() && (options.watch || !IsInteractiveTerminal())) {
    // A terminal shows the latest pages alone; a pipe gets them one after another.
    if (options.watch && IsInteractiveTerminal()) std::fputs(kClearScreen, stdout);
    std::fputs(render::RenderText(document).c_str(), stdout);
  } else if (options.outs.empty()) {
    ui::PreviewOptions preview;
    preview.caption = document.title;
    ui::CurrentToolkit().ShowPreview(document, preview);
  }
  std::string written;
  for (const std::string& out : options.outs) written.append(" ").append(out);
  std::fprintf(stderr, "%s %s: %zu page(s) for member %s%s%s\n", Clock().c_str(),
               options.file.c_str(), document.pages.size(), options.run.member.c_str(),
               written.empty() ? "" : " in", written.c_str());
  std::fflush(stdout);
  return kSuccess;
}

int Watch(Tdm_DLLRapor& module, const PreviewOptions& options) {
  std::optional<fs::file_time_type> rendered = SavedAt(options.file);
  RenderOnce(module, options);
  for (;;) {
    std::this_thread::sleep_for(kPollInterval);
    const std::optional<fs::file_time_type> saved = SavedAt(options.file);
    if (!saved || saved == rendered) continue;  // unchanged, or being replaced
    rendered = saved;
    RenderOnce(module, options);
  }
}

}  // namespace

int RunTemplatePreview(const Arguments& arguments) {
  int result = kSuccess;
  const std::optional<PreviewOptions> options = Parse(arguments, result);
  if (!options) return result;
  Tdm_DLLRapor module;
  try {
    LogOnAsLibrary(module);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template preview: %s\n", error.what());
    return kLogonFailed;
  }
  try {
    if (options->watch) return Watch(module, *options);
    return RenderOnce(module, *options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template preview: %s\n", error.what());
    return kFailed;
  }
}

}  // namespace kavrelin::tools
