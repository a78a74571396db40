// kavrelin template preview: a template file rendered against the real store
// for one member, to the terminal preview, a PNG or a PDF; with --watch
// again every time the file is saved. A template that cannot be loaded or
// does not fit the store shows its faults with their place and reason
// instead of the pages.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/render/document_writer.h"
#include "platform/render/render_text.h"
#include "platform/ui/toolkit.h"
#include "tools/report_terminal.h"
#include "tools/template_authoring.h"
#include "tools/template_session.h"

namespace kavrelin::tools {
namespace {

namespace fs = std::filesystem;

constexpr int kUsage = 2;
constexpr int kFailure = 1;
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

int Usage(const std::string& reason) {
  std::fprintf(stderr, "kavrelin template preview: %s (see kavrelin template preview --help)\n",
               reason.c_str());
  return kUsage;
}

bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() <= 9 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// nullopt with the exit code in result when the command ends here.
std::optional<PreviewOptions> Parse(const Arguments& arguments, int& result) {
  PreviewOptions options;
  std::string item;
  std::string out;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    std::string* value = argument == "--member" ? &options.run.member
                         : argument == "--sql"  ? &options.run.sql_id
                         : argument == "--item" ? &item
                         : argument == "--out"  ? &out
                                                : nullptr;
    if (value) {
      if (index + 1 == arguments.size())
        return result = Usage(argument + " needs a value"), std::nullopt;
      *value = arguments[++index];
      if (value == &out) options.outs.push_back(out);
    } else if (argument == "--watch") {
      options.watch = true;
    } else if (argument == "--help" || argument == "-h") {
      std::fputs(kHelp, stdout);
      return result = 0, std::nullopt;
    } else if (argument.rfind("--", 0) == 0 || !options.file.empty()) {
      return result = Usage("unknown argument " + argument), std::nullopt;
    } else {
      options.file = argument;
    }
  }
  if (options.file.empty()) return result = Usage("the template FILE is missing"), std::nullopt;
  if (!IsNumber(options.run.member))
    return result = Usage("--member needs a member number"), std::nullopt;
  if (!options.run.sql_id.empty() && !IsNumber(options.run.sql_id))
    return result = Usage("--sql needs a number"), std::nullopt;
  if (!item.empty()) {
    if (!IsNumber(item)) return result = Usage("--item needs a number"), std::nullopt;
    options.run.item_id = std::stoi(item);
  }
  return options;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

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

// One rendering; true when the pages were made.
bool RenderOnce(Tdm_DLLRapor& module, const PreviewOptions& options) {
  try {
    const render::Document document = RenderForMember(module, ReadText(options.file), options.run);
    for (const std::string& out : options.outs) render::WriteDocument(document, out);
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
    return true;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s %s:\n%s\n", Clock().c_str(), options.file.c_str(), error.what());
    return false;
  }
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
  int result = 0;
  const std::optional<PreviewOptions> options = Parse(arguments, result);
  if (!options) return result;
  try {
    Tdm_DLLRapor module;
    LogOnAsLibrary(module);
    if (options->watch) return Watch(module, *options);
    return RenderOnce(module, *options) ? 0 : kFailure;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template preview: %s\n", error.what());
    return kFailure;
  }
}

}  // namespace kavrelin::tools
