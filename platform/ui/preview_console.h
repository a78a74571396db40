// The terminal preview: the preview model drawn full screen, each page as
// its text grid (columns kept), with paging, scrolling both ways, search
// and next/previous match, saving and printing through lp. The keys are
// listed in docs/architecture.md. Linux build only.
#pragma once

#include "platform/render/page.h"
#include "platform/ui/toolkit.h"

namespace kavrelin::ui {

// Returns when the person closes the preview (q or Esc).
void ShowConsolePreview(const render::Document& document, const PreviewOptions& options);

}  // namespace kavrelin::ui
