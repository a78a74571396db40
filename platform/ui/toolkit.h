// Toolkit: shows forms, message boxes and the report preview. One toolkit is
// current for the process: Win32 windows, a terminal, or a script that acts
// as a person would (tests and headless runs).
#pragma once

#include <memory>
#include <string>

#include "platform/render/page.h"
#include "platform/ui/form.h"

namespace kavrelin::ui {

struct PreviewOptions {
  std::string caption = "Print Preview";
  bool maximized = true;
  int zoom_percent = 100;
  bool outline_enabled = true;
  bool outline_visible = false;
  bool text_search_enabled = true;
  std::string default_search_text = "<FindText>";
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Runs the form's modal loop until form.Result is set or the close box
  // ends it; returns the result.
  virtual ModalResult ShowModal(Form& form) = 0;
  // A modal message box with one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The modal print preview of a laid-out report.
  virtual void ShowPreview(const render::Document& document, const PreviewOptions& options) = 0;
};

// The platform's own toolkit: Win32 windows on Windows; on Linux the
// terminal when standard input and output are one, else null. The caller
// owns what it returns.
std::unique_ptr<Toolkit> MakePlatformToolkit();
#ifndef _WIN32
// The terminal toolkit (ncurses, full screen) on standard input and output,
// whether or not they are a terminal. Linux build only.
std::unique_ptr<Toolkit> MakeConsoleToolkit();
#endif

// The current toolkit. Until one is installed, the platform default (Win32
// on Windows, console on a terminal, otherwise a scripted toolkit that
// answers nothing). The toolkit is owned here.
Toolkit& CurrentToolkit();
void InstallToolkit(std::unique_ptr<Toolkit> toolkit);

// Shorthand for CurrentToolkit().ShowMessage(text).
void ShowMessage(const std::string& text);

}  // namespace kavrelin::ui
