// The control IDs of the library's windows, fixed for automation, as a
// tool at the screen addresses them (GetDlgItem on the top-level window).
// The preview's are its own named IDs (preview_win32.h).
#pragma once

#include "platform/ui/preview_win32.h"

namespace kavrelin::testing::ids {

constexpr int kFieldEditBase = 100;   // the fields dialog's Edit n is 100 + n
constexpr int kFieldLabelBase = 200;  // and its Label n 200 + n
constexpr int kFieldEdit1 = kFieldEditBase + 1;
constexpr int kFieldsButton1 = 301;  // "Tamam"
constexpr int kFieldsButton2 = 302;  // "Temizle"
constexpr int kChkAll = 401;         // the address dialog's "all" box
constexpr int kLstAdres = 403;
constexpr int kAddressButton1 = 404;             // "Tamam"
constexpr int kAddressButton2 = 405;             // "Kapat"
constexpr int kPageView = ui::kPreviewPageView;  // its window text is the page's plain text
constexpr int kPreviewClose = ui::kPreviewClose;
constexpr int kPreviewSave = ui::kPreviewSave;
constexpr int kSaveFileName = 1148;  // the Save As dialog's file name box

}  // namespace kavrelin::testing::ids
