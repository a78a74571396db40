// The control IDs of the library's windows, fixed for automation, as a
// tool at the screen addresses them (GetDlgItem on the top-level window).
#pragma once

namespace kavrelin::testing::ids {

constexpr int kFieldEditBase = 100;  // the fields dialog's Edit n is 100 + n
constexpr int kFieldEdit1 = kFieldEditBase + 1;
constexpr int kFieldsButton1 = 301;  // "Tamam"
constexpr int kChkAll = 401;         // the address dialog's "all" box
constexpr int kLstAdres = 403;
constexpr int kAddressButton1 = 404;  // "Tamam"
constexpr int kPageView = 501;        // its window text is the page's plain text
constexpr int kPreviewClose = 523;
constexpr int kPreviewSave = 524;
constexpr int kSaveFileName = 1148;  // the Save As dialog's file name box

}  // namespace kavrelin::testing::ids
