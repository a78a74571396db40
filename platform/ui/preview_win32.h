// The Windows print preview: a modal, maximised window with page
// navigation, zoom, an outline of the report's pages, text search, saving
// through the Save As dialog (the Save button and Ctrl+S) and printing
// through the Windows print dialog. Child IDs are fixed for automation
// (docs/architecture.md); the page view (501) carries the plain text
// of the page on display as its window text.
#pragma once

#include "platform/render/page.h"
#include "platform/ui/toolkit.h"

namespace kavrelin::ui {

enum PreviewControlId : int {
  kPreviewPageView = 501,
  kPreviewOutline = 502,
  kPreviewFirst = 511,
  kPreviewPrior = 512,
  kPreviewNext = 513,
  kPreviewLast = 514,
  kPreviewPageLabel = 515,
  kPreviewZoomOut = 516,
  kPreviewZoomIn = 517,
  kPreviewZoomLabel = 518,
  kPreviewOutlineToggle = 519,
  kPreviewSearchText = 520,
  kPreviewFind = 521,
  kPreviewPrint = 522,
  kPreviewClose = 523,
  kPreviewSave = 524,
};

// Returns when the person closes the window.
void ShowPreviewWindow(const render::Document& document, const PreviewOptions& options);

}  // namespace kavrelin::ui
