#include "platform/ui/toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/sys/diagnostic_log.h"
#include "platform/sys/user_wait.h"
#include "platform/ui/toolkit_scripted.h"

namespace kavrelin::ui {
namespace {

// Answers nothing: a form closes at once as by its close box. The default
// until a real toolkit is installed.
class SilentToolkit final : public Toolkit {
 public:
  ModalResult ShowModal(Form&) override { return ModalResult::Cancel; }
  void ShowMessage(const std::string&) override {}
  void ShowPreview(const render::Document&, const PreviewOptions&) override {}
};

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A scripted toolkit for a program that loads the library headless (the
// kavrelin report command): it prints each message box to stderr and keeps
// no record of what it showed.
class EnvironmentToolkit final : public Toolkit {
 public:
  // A host may run reports without end: nothing of them is kept.
  explicit EnvironmentToolkit(Answers answers) : scripted_(std::move(answers)) {
    scripted_.KeepPreviews(false);
    scripted_.KeepShowings(false);
  }
  ModalResult ShowModal(Form& form) override { return scripted_.ShowModal(form); }
  void ShowMessage(const std::string& text) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
  void ShowPreview(const render::Document& document, const PreviewOptions& options) override {
    scripted_.ShowPreview(document, options);
  }

 private:
  ScriptedToolkit scripted_;
};

// The loading program's choice, read once when the first toolkit is needed:
// KAVRELIN_TOOLKIT=scripted answers from the answers file KAVRELIN_ANSWERS
// (none: every form is closed) and writes each preview to
// KAVRELIN_PREVIEW_OUT ("%d" is its number) when set. Any other value, or
// none, leaves the choice to the platform.
std::unique_ptr<Toolkit> MakeEnvironmentToolkit() {
  if (Environment("KAVRELIN_TOOLKIT") != "scripted") return nullptr;
  Answers answers;
  try {
    if (const std::string path = Environment("KAVRELIN_ANSWERS"); !path.empty()) {
      answers = LoadAnswersFile(path);
    }
  } catch (const std::exception& error) {
    sys::Diagnostic(std::string("answers file not used: ") + error.what());
  }
  if (const std::string out = Environment("KAVRELIN_PREVIEW_OUT"); !out.empty()) {
    answers.preview_path = out;
  }
  return std::make_unique<EnvironmentToolkit>(std::move(answers));
}

// A person's toolkit (a terminal, windows) for a program that also asked for
// the previews in a file (KAVRELIN_PREVIEW_OUT): each preview is written
// there, numbered as the scripted toolkit numbers them, then shown.
class PreviewSavingToolkit final : public Toolkit {
 public:
  PreviewSavingToolkit(std::unique_ptr<Toolkit> shown, std::string pattern)
      : shown_(std::move(shown)), saver_(Answers{{}, std::move(pattern)}) {
    saver_.KeepPreviews(false);
  }
  ModalResult ShowModal(Form& form) override { return shown_->ShowModal(form); }
  void ShowMessage(const std::string& text) override { shown_->ShowMessage(text); }
  void ShowPreview(const render::Document& document, const PreviewOptions& options) override {
    saver_.ShowPreview(document, options);
    shown_->ShowPreview(document, options);
  }

 private:
  std::unique_ptr<Toolkit> shown_;
  ScriptedToolkit saver_;
};

std::unique_ptr<Toolkit> WithPreviewFile(std::unique_ptr<Toolkit> toolkit) {
  const std::string out = Environment("KAVRELIN_PREVIEW_OUT");
  if (!toolkit || out.empty()) return toolkit;
  return std::make_unique<PreviewSavingToolkit>(std::move(toolkit), out);
}

std::unique_ptr<Toolkit>& CurrentSlot() {
  static std::unique_ptr<Toolkit> toolkit;
  return toolkit;
}

}  // namespace

Toolkit& CurrentToolkit() {
  auto& slot = CurrentSlot();
  if (!slot) slot = MakeEnvironmentToolkit();
  if (!slot) slot = WithPreviewFile(MakePlatformToolkit());
  if (!slot) slot = std::make_unique<SilentToolkit>();
  return *slot;
}

std::unique_ptr<Toolkit> InstallToolkit(std::unique_ptr<Toolkit> toolkit) {
  std::unique_ptr<Toolkit> former = std::move(CurrentSlot());
  CurrentSlot() = std::move(toolkit);
  return former;
}

void ShowMessage(const std::string& text) {
  const sys::UserWaitScope waiting;
  CurrentToolkit().ShowMessage(text);
}

}  // namespace kavrelin::ui
