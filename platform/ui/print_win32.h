// Printing a laid-out report from the Windows preview: the system's print
// dialog (printer and its settings, a page range, copies), started on the
// report's paper and orientation; then a job named after the report and the
// member, each page drawn by the GDI renderer at the printer's resolution
// and fitted to the sheet the driver reports (render/print_fit.h). Windows
// build only.
#pragma once

#include <windows.h>

#include "platform/render/page.h"
#include "platform/ui/toolkit.h"

namespace kavrelin::ui {

// Runs the print dialog owned by owner and prints what it asks for. A
// cancelled dialog prints nothing; a page that cannot fit, a printer that
// fails or a page that cannot be drawn is shown in a message box and
// written to the diagnostic log, as is each finished job. Never throws.
void PrintFromPreview(HWND owner, const render::Document& document, const PreviewOptions& options);

}  // namespace kavrelin::ui
