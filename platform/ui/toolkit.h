// Toolkit: shows forms, message boxes and the report preview. One toolkit is
// current for the process: Win32 windows, a terminal, or a script that acts
// as a person would (tests and headless runs).
#pragma once

#include <memory>
#include <stdexcept>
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
  std::string print_job_name = "Report";  // the job's name in the printer's queue
};

// A form or preview window that could not be created: no desktop to show it
// on, or no resources left. The text names the window and the cause; the
// caller's run ends on its error path instead of waiting for a window that
// is not there.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Runs the form's modal loop until form.Result is set or the close box
  // ends it; returns the result. Throws WindowError when the form cannot be
  // shown at all.
  virtual ModalResult ShowModal(Form& form) = 0;
  // A modal message box with one OK button. One that cannot be shown is
  // written to the diagnostic log instead; it never throws for that.
  virtual void ShowMessage(const std::string& text) = 0;
  // The modal print preview of a laid-out report. Throws WindowError when
  // the preview cannot be shown at all.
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
// Makes toolkit the current one; returns the one it replaces (null when
// none was made yet), for a caller that puts it back later.
std::unique_ptr<Toolkit> InstallToolkit(std::unique_ptr<Toolkit> toolkit);

// Shorthand for CurrentToolkit().ShowMessage(text).
void ShowMessage(const std::string& text);

}  // namespace kavrelin::ui
