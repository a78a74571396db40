/*
 * Shows a document's print preview in a modal Win32 window and turns clicks, keys, scrolling and
 * searches into operations on a PreviewModel. Two window procedures, one for the frame and one for
 * the page view, hand their messages to a single window object, which changes the model and then
 * refreshes the labels, outline selection, scroll bars and page from it. Page, zoom and match live
 * in the model; scroll offsets, outline visibility and the closed flag live in the window object.
 * The children must exist before the first page is shown, because the refresh writes into them.
 */
#include "platform/ui/preview_win32.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers need its types
#include <commctrl.h>
#include <commdlg.h>
// clang-format on

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <vector>

#include "platform/render/document_writer.h"
#include "platform/render/outline.h"
#include "platform/render/png_file.h"
#include "platform/render/render_gdi.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/ui/preview_model.h"
#include "platform/ui/print_win32.h"
#include "platform/ui/win32_util.h"
#include "platform/ui/window_base_win32.h"

namespace kavrelin::ui {
namespace {

// The name Windows gives a file made under path: trailing dots and blanks
// of the last part are dropped ("dot." makes "dot", "blank.pdf " makes
// "blank.pdf"). Done before the extension is looked at or added, so that
// the file is "dot.pdf", not "dot..pdf". A name of dots and blanks alone
// stays as typed, and the save fails with the system's reason.
std::string AsWindowsNamesIt(std::string path) {
  // With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path counts
  // as the name. For C:\out\dot. the name starts at 7 and end goes from 11 to 10, which drops the
  // last dot.
  const std::size_t name = path.find_last_of("\\/") + 1;
  std::size_t end = path.size();
  while (end > name && (path[end - 1] == '.' || path[end - 1] == ' ')) --end;
  if (end > name) path.resize(end);
  return path;
}

using win32::Scale;
using win32::Wide;

constexpr wchar_t kPreviewClass[] = L"KavrelinPreview";
constexpr wchar_t kPageViewClass[] = L"KavrelinPageView";
constexpr int kToolbarHeight = 40;  // design pixels
constexpr int kOutlineWidth = 240;  // design pixels
// Not scaled by dpi or zoom. It is the page's origin when nothing is scrolled, and is added on
// both sides when the scroll range is worked out.
constexpr int kPageMargin = 16;     // screen pixels around the page

struct ToolButton {
  int id;
  const wchar_t* caption;
  int width;  // design pixels
};

// The order here is the toolbar's order from left to right. Layout also slots the page label in
// after the Last button and the zoom label after the zoom-in button, so moving those two moves the
// labels along.
constexpr std::array<ToolButton, 10> kButtons{{
    {kPreviewFirst, L"|<", 40},
    {kPreviewPrior, L"<", 40},
    {kPreviewNext, L">", 40},
    {kPreviewLast, L">|", 40},
    {kPreviewZoomOut, L"-", 40},
    {kPreviewZoomIn, L"+", 40},
    {kPreviewOutlineToggle, L"Outline", 90},
    {kPreviewSave, L"Save", 80},
    {kPreviewPrint, L"Print", 80},
    {kPreviewClose, L"Close", 80},
}};

// Lives for one preview. The document is kept by reference and must outlive the window; the
// options are copied.
class PreviewWindow final : public win32::WindowBase {
 public:
  // The outline starts visible only when it is also enabled. When it is not enabled, its toolbar
  // button is left out as well, so there is no button to bring it back.
  PreviewWindow(const render::Document& document, const PreviewOptions& options)
      : document_(document),
        options_(options),
        dpi_(win32::ScreenDpi()),
        model_(document, options),
        outline_visible_(options.outline_enabled && options.outline_visible) {}
  // The window goes first, because destroying it still sends messages to the procedures below, and
  // those use the members of this object.
  ~PreviewWindow() override {
    DestroyOwnWindow();
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  }

  // The order of the steps matters: the font must be set before the children, which take it as
  // they are created, and the children must exist before ShowPage and Layout, which fill and place
  // them. The call blocks until closed_ is set.
  void Run() {
    RegisterClasses();
    // The restored size is the work area too: a maximised window stays
    // screen-sized where no window manager carries out the maximising.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    bool full = options_.maximized;
    CreateTopLevel(
        kPreviewClass, options_.caption,
        {0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, full ? work.left : CW_USEDEFAULT,
         full ? work.top : CW_USEDEFAULT, full ? work.right - work.left : Scale(900, dpi_),
         full ? work.bottom - work.top : Scale(700, dpi_), win32::InnermostModalWindow()});
    // A negative height asks for the height of the characters themselves, without the extra
    // leading that a positive cell height includes.
    SetFont(CreateFontW(-Scale(15, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                        L"Tahoma"));
    CreateChildren();
    // The model already stands on page 0, so this call is here for its refresh, which puts the
    // first page's text, labels and outline node into the new children.
    ShowPage(0);
    ShowWindow(window_, options_.maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    // Done explicitly, so that the children get their places even when showing the window brings
    // no size message.
    Layout();
    SetForegroundWindow(window_);
    SetFocus(page_view_);
    // Both shortcuts carry the IDs of the toolbar buttons, so they arrive as WM_COMMAND and take
    // the same path through OnCommand as a click.
    std::array<ACCEL, 2> keys{
        {{FCONTROL | FVIRTKEY, 'S', kPreviewSave}, {FCONTROL | FVIRTKEY, 'P', kPreviewPrint}}};
    accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    win32::RunModalLoop(window_, closed_, true, accelerators_);
  }

 private:
  static void RegisterClasses() {
    // The + 1 is how Windows tells a system colour index from a real brush handle in a window
    // class.
    RegisterOwnClass(kPreviewClass, &PreviewWindow::FrameProc,
                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // No background brush: Paint fills the whole view itself, and an erase before it would only
    // flicker.
    RegisterOwnClass(kPageViewClass, &PreviewWindow::PageViewProc, nullptr);
  }

  // The 10 by 10 size is a placeholder until Layout runs. For a child window the menu parameter
  // carries the control ID, which GetDlgItem and WM_COMMAND use later.
  HWND Child(const wchar_t* window_class, const wchar_t* text, DWORD style, int id,
             DWORD ex_style = 0) {
    HWND child = CreateWindowExW(ex_style, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0,
                                 10, 10, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 win32::ModuleInstance(), CreateParameter());
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    return child;
  }

  void CreateChildren() {
    for (const ToolButton& button : kButtons) {
      if (button.id == kPreviewOutlineToggle && !options_.outline_enabled) continue;
      Child(L"BUTTON", button.caption, WS_TABSTOP | BS_PUSHBUTTON, button.id);
    }
    page_label_ = Child(L"STATIC", L"", SS_CENTERIMAGE, kPreviewPageLabel);
    zoom_label_ = Child(L"STATIC", L"", SS_CENTERIMAGE, kPreviewZoomLabel);
    if (options_.text_search_enabled) {
      // Without text search search_edit_ stays null, and Layout and Find both test for that.
      search_edit_ = Child(L"EDIT", Wide(options_.default_search_text).c_str(),
                           WS_TABSTOP | ES_AUTOHSCROLL, kPreviewSearchText, WS_EX_CLIENTEDGE);
      Child(L"BUTTON", L"Find", WS_TABSTOP | BS_PUSHBUTTON, kPreviewFind);
    }
    // The tree is created even when the outline is disabled, only hidden, so that Refresh and
    // Layout can use it without asking.
    outline_ =
        Child(WC_TREEVIEWW, L"",
              WS_TABSTOP | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
              kPreviewOutline, WS_EX_CLIENTEDGE);
    FillOutline();
    ShowWindow(outline_, outline_visible_ ? SW_SHOW : SW_HIDE);
    page_view_ = Child(kPageViewClass, L"", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, kPreviewPageView);
  }

  // The document's outline (render/outline.h), the same nodes the PDF's
  // bookmarks have. A node's item data is its page, -1 for the report's own
  // node; page_nodes_ holds the first node of each page.
  void FillOutline() {
    // One slot for each page, null until a node for that page is added.
    page_nodes_.assign(document_.pages.size(), nullptr);
    AddOutlineNode(render::DocumentOutline(document_), TVI_ROOT, true);
  }

  // Adds the node, then its children below it, depth first. Parents are therefore recorded before
  // their children.
  void AddOutlineNode(const render::OutlineNode& node, HTREEITEM parent, bool is_root) {
    // The item structure wants a writable pointer, so the title needs a local string that lives
    // until the insert message has returned.
    std::wstring title = Wide(node.title);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = title.data();
    insert.item.lParam = is_root ? -1 : static_cast<LPARAM>(node.page_index);
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageW(outline_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // The first node to name a page keeps the slot. When a node and its child are both on page 3,
    // paging to page 3 selects the outer one.
    if (!is_root && node.page_index < page_nodes_.size() && page_nodes_[node.page_index] == nullptr)
      page_nodes_[node.page_index] = item;
    for (const render::OutlineNode& child : node.children) AddOutlineNode(child, item, false);
    // Expanded only after its children are in, since a node without children has nothing to
    // expand.
    SendMessageW(outline_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  }

  void Layout() {
    RECT client{};
    GetClientRect(window_, &client);
    int bar = Scale(kToolbarHeight, dpi_);
    int gap = Scale(4, dpi_);
    // Where a design pixel is one screen pixel, the bar is 40 and the gap 4, so controls are 32
    // high; the first button starts at x 4 and, being 40 wide, puts the next at 48.
    int height = bar - 2 * gap;
    int x = gap;
    auto place = [&](HWND child, int width) {
      // Controls the options leave out have no handle. They are stepped over without moving x, so
      // the toolbar shows no hole.
      if (child == nullptr) return;
      MoveWindow(child, x, gap, width, height, TRUE);
      x += width + gap;
    };
    for (const ToolButton& button : kButtons) {
      place(GetDlgItem(window_, button.id), Scale(button.width, dpi_));
      if (button.id == kPreviewLast) place(page_label_, Scale(130, dpi_));
      if (button.id == kPreviewZoomIn) place(zoom_label_, Scale(60, dpi_));
    }
    place(search_edit_, Scale(200, dpi_));
    place(GetDlgItem(window_, kPreviewFind), Scale(70, dpi_));
    // A hidden outline takes no width, which gives the page view the whole row below the toolbar.
    int outline_width = outline_visible_ ? Scale(kOutlineWidth, dpi_) : 0;
    MoveWindow(outline_, 0, bar, outline_width, client.bottom - bar, TRUE);
    // SWP_NOCOPYBITS drops the old pixels instead of moving them along, as the page is drawn
    // afresh at its new place.
    SetWindowPos(page_view_, nullptr, outline_width, bar, client.right - outline_width,
                 client.bottom - bar, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    UpdateScrollBars();
    // The frame is erased together with its children, so that nothing of a control's former place
    // is left in the gaps.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }

  int PageCount() const { return model_.PageCount(); }

  // The one mapping from page measures to view pixels, shared by painting and size calculation so
  // that they agree. Scrolled down by 100 pixels, the vertical origin is 16 - 100 = -84, which
  // puts the top of the page above the view.
  render::GdiTarget Target() const {
    render::GdiTarget target;
    target.dpi_x = dpi_;
    target.dpi_y = dpi_;
    target.zoom_percent = model_.ZoomPercent();
    target.origin_x_px = kPageMargin - scroll_x_;
    target.origin_y_px = kPageMargin - scroll_y_;
    return target;
  }

  // The page in pixels at the current zoom. With no page it is 0 by 0, and the scroll range is
  // then the margins alone.
  SIZE PageSize() const {
    const render::Page* shown = model_.CurrentPage();
    if (shown == nullptr) return {0, 0};
    const render::Page& page = *shown;
    render::GdiTarget target = Target();
    return {render::GdiPixelsX(target, page.width_um), render::GdiPixelsY(target, page.height_um)};
  }

  // Callers may pass an index one step outside the pages, since the model keeps it in range. The
  // vertical scroll returns to the top only when the page really changed, so Next on the last page
  // leaves the view where it was; the horizontal scroll is kept either way.
  void ShowPage(int index) {
    const int before = model_.PageIndex();
    model_.ShowPage(index);
    if (model_.PageIndex() != before) scroll_y_ = 0;
    Refresh();
  }

  // The model's state into the windows: page text, labels, outline node.
  void Refresh() {
    SetWindowTextW(page_label_, Wide(model_.PageLabel()).c_str());
    SetWindowTextW(zoom_label_, Wide(model_.ZoomLabel()).c_str());
    SetWindowTextW(page_view_, Wide(model_.PageText()).c_str());
    const auto node = static_cast<std::size_t>(model_.PageIndex());
    if (PageCount() > 0 && node < page_nodes_.size()) {
      // The selection comes back to FrameProc as a notification. The node carries the index of the
      // page already on display, so it is ignored there and does not start another ShowPage.
      SendMessageW(outline_, TVM_SELECTITEM, TVGN_CARET,
                   reinterpret_cast<LPARAM>(page_nodes_[node]));
    }
    UpdateScrollBars();
    InvalidateRect(page_view_, nullptr, TRUE);
  }

  void Zoom(int direction) {
    if (direction > 0) {
      model_.ZoomIn();
    } else {
      model_.ZoomOut();
    }
    // The offsets are pixels at the old zoom and would point to another spot of the page at the
    // new one, so the view starts again from the top left corner.
    scroll_x_ = scroll_y_ = 0;
    Refresh();
  }

  void UpdateScrollBars() {
    // A size message can reach the page view while it is still being created, before its handle is
    // stored in page_view_.
    if (page_view_ == nullptr) return;
    RECT view{};
    GetClientRect(page_view_, &view);
    SIZE page = PageSize();
    auto set = [&](int bar, int content, int visible, int& position) {
      // Position refers to scroll_x_ or scroll_y_, so the clamp corrects the member itself. With
      // content 1100 and 800 visible, 400 becomes 300; when everything fits, it becomes 0.
      position = std::clamp(position, 0, std::max(0, content - visible));
      // SIF_DISABLENOSCROLL greys out a bar that is not needed instead of hiding it. Hiding it
      // would change the client area that the range was just worked out from.
      SCROLLINFO info{sizeof(SCROLLINFO),
                      SIF_ALL | SIF_DISABLENOSCROLL,
                      0,
                      content,
                      static_cast<UINT>(std::max(visible, 0)),
                      position,
                      0};
      SetScrollInfo(page_view_, bar, &info, TRUE);
    };
    set(SB_HORZ, page.cx + 2 * kPageMargin, view.right, scroll_x_);
    set(SB_VERT, page.cy + 2 * kPageMargin, view.bottom, scroll_y_);
  }

  // Serves the scroll bars, the mouse wheel and the arrow keys, all with the same SB_ codes. The
  // steps may overshoot at either end, because UpdateScrollBars brings the position back into
  // range before the repaint.
  void Scroll(int bar, WPARAM request) {
    RECT view{};
    GetClientRect(page_view_, &view);
    int& position = bar == SB_HORZ ? scroll_x_ : scroll_y_;
    int page = bar == SB_HORZ ? view.right : view.bottom;
    int line = Scale(20, dpi_);
    // Only the low word holds the code; in a scroll message the high word may carry a thumb
    // position.
    switch (LOWORD(request)) {
      case SB_LINEUP:
        position -= line;
        break;
      case SB_LINEDOWN:
        position += line;
        break;
      case SB_PAGEUP:
        position -= page;
        break;
      case SB_PAGEDOWN:
        position += page;
        break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        // The thumb position is asked for here because the scroll message carries only 16 bits of
        // it.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(page_view_, bar, &info);
        position = info.nTrackPos;
        break;
      }
      default:
        // Other codes, such as the end of a scroll, move nothing and need no repaint.
        return;
    }
    UpdateScrollBars();
    InvalidateRect(page_view_, nullptr, TRUE);
  }

  // Draws from back to front: surroundings, paper, page content, then the match. It serves both
  // WM_PAINT and WM_PRINTCLIENT, so it must draw only into the given DC.
  void Paint(HDC dc) {
    RECT view{};
    GetClientRect(page_view_, &view);
    FillRect(dc, &view, GetSysColorBrush(COLOR_APPWORKSPACE));
    // Tested after the fill, so that a document without pages still gets a painted view.
    if (PageCount() == 0) return;
    render::GdiTarget target = Target();
    SIZE page_size = PageSize();
    RECT paper{target.origin_x_px, target.origin_y_px, target.origin_x_px + page_size.cx,
               target.origin_y_px + page_size.cy};
    FillRect(dc, &paper, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &paper, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const render::Page& page = *model_.CurrentPage();
    // Paint runs inside a window procedure called by Windows, and a C++ exception must not travel
    // through the system's frames. A fault leaves whatever was drawn up to then on the paper.
    try {
      render::DrawPageGdi(dc, page, target);
    } catch (const std::exception& error) {
      // Logged once per fault, not at every repaint.
      if (paint_error_ != error.what()) {
        paint_error_ = error.what();
        sys::Diagnostic("the preview could not draw page " +
                        std::to_string(model_.PageIndex() + 1) + ": " + paint_error_);
      }
    }
    const render::TextMatch* match = model_.MatchOnPage();
    // The mark covers the whole text run that holds the match, not just the matched letters. The
    // index is checked against the page's runs before it is used.
    if (match != nullptr && match->run_index < page.texts.size()) {
      const render::TextRun& run = page.texts[match->run_index];
      // The right and bottom edges convert the sum of position and size, so each edge is rounded
      // once, rather than adding two values already rounded.
      RECT mark{target.origin_x_px + render::GdiPixelsX(target, run.left_um),
                target.origin_y_px + render::GdiPixelsY(target, run.top_um),
                target.origin_x_px + render::GdiPixelsX(target, run.left_um + run.width_um),
                target.origin_y_px + render::GdiPixelsY(target, run.top_um + run.height_um)};
      // Inverting after the page is drawn keeps the text readable, in reversed colours.
      InvertRect(dc, &mark);
    }
  }

  void Find(bool forward) {
    // F3 can ask for a search even when the options left the search box out.
    if (search_edit_ == nullptr) return;
    // Setting the text before each search also covers text edited since the last one. While it
    // stays the same, the model goes on from the current match, so repeated searches walk through
    // the document.
    model_.SetSearchText(win32::Narrow(win32::WindowText(search_edit_)));
    const bool found = forward ? model_.FindNext() : model_.FindPrevious();
    // Refreshed before the message box, so that after a failed search the old match is no longer
    // marked behind it.
    Refresh();
    if (!found) {
      std::wstring text = L"Text not found: " + Wide(model_.SearchText());
      MessageBoxW(window_, text.c_str(), Wide(options_.caption).c_str(),
                  MB_OK | MB_ICONINFORMATION);
    }
  }

  // One entry of the Save As dialog's type list.
  struct SaveChoice {
    std::string extension;
    bool every_page;  // PNG: one file per page, not the page on display
    std::wstring label;
  };

  static std::vector<SaveChoice> SaveChoices() {
    std::vector<SaveChoice> choices;
    for (const render::OutputFormat& format : render::OutputFormats()) {
      const std::wstring pattern = L" (*" + Wide(format.extension) + L")";
      if (std::string(format.extension) == ".png") {
        // This entry stands before the one for all pages because Save takes the first entry with a
        // given extension when a typed name overrides the chosen type.
        choices.push_back({format.extension, false, L"PNG image of the page on display" + pattern});
        choices.push_back({format.extension, true, L"PNG images, one file per page" + pattern});
      } else {
        choices.push_back({format.extension, false, Wide(format.description) + pattern});
      }
    }
    return choices;
  }

  // The standard Save As dialog offers this build's formats, the first the
  // default; the file name's extension picks the format when it names one,
  // else the type chosen in the list does (and its extension is added).
  void Save() {
    const std::vector<SaveChoice> choices = SaveChoices();
    std::wstring filter;
    for (const SaveChoice& choice : choices) {
      // The dialog wants pairs of label and pattern, each closed by a null character; the
      // additional null after the loop ends the list.
      filter += choice.label + L'\0' + L"*" + Wide(choice.extension) + L'\0';
    }
    filter += L'\0';
    std::wstring name = Wide(document_.title.empty() ? std::string("Report") : document_.title);
    // A title may hold characters that Windows does not allow in file names: "Sales 1/2" is
    // offered as "Sales 1_2".
    for (wchar_t& letter : name)
      if (std::wstring(L"\\/:*?\"<>|").find(letter) != std::wstring::npos) letter = L'_';
    // Needs at least one output format, as the index clamp further down does.
    name += Wide(choices.front().extension);
    // The buffer passes the suggested name in and the chosen path out. Its zero fill terminates
    // the copied name.
    std::wstring buffer(32768, L'\0');
    std::copy(name.begin(), name.end(), buffer.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    // OFN_NOCHANGEDIR keeps the process's current directory, which browsing in the dialog could
    // otherwise change under relative paths used elsewhere.
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    // False when the person cancels, and also when the dialog fails; nothing is written then.
    if (!GetSaveFileNameW(&dialog)) return;
    std::string path = AsWindowsNamesIt(win32::Narrow(buffer.c_str()));
    // The dialog counts its types from 1, so type 2 is choices[1]; an index of 0 is taken as the
    // first.
    const std::size_t chosen_index =
        std::clamp<std::size_t>(dialog.nFilterIndex, 1, choices.size()) - 1;
    SaveChoice chosen = choices[chosen_index];
    const std::string extension = render::FileExtension(path);
    // A name that already has the chosen type's extension keeps that choice, which is how "one
    // file per page" survives although both PNG entries share an extension. With .pdf chosen,
    // "a.png" switches to the first PNG entry, while "a.v2" names no format and becomes
    // "a.v2.pdf".
    if (extension != chosen.extension) {
      const auto named =
          std::find_if(choices.begin(), choices.end(),
                       [&](const SaveChoice& choice) { return choice.extension == extension; });
      if (named != choices.end()) {
        chosen = *named;
      } else {
        path += chosen.extension;
      }
    }
    WriteSaved(path, chosen);
  }

  // Only the PNG of the page on display is written here. Everything else goes to WriteDocument,
  // which gets no format besides the path, so the path must already have its final extension. A
  // failure is shown to the person and the preview stays open.
  void WriteSaved(const std::string& path, const SaveChoice& choice) {
    try {
      const render::Page* page = model_.CurrentPage();
      if (choice.extension == ".png" && !choice.every_page && page != nullptr) {
        sys::WriteFileAtomically(path, [&](const std::string& temporary) {
          render::WritePng(*page, temporary, render::kDefaultPngDpi);
        });
      } else {
        render::WriteDocument(document_, path);
      }
    } catch (const std::exception& error) {
      MessageBoxW(window_, Wide(error.what()).c_str(), Wide(options_.caption).c_str(),
                  MB_OK | MB_ICONERROR);
    }
  }

  // The frame passes on just the ID and drops the notification code. Change notices from the
  // search box carry an ID without a case here, so they end in the default.
  void OnCommand(int id) {
    switch (id) {
      case kPreviewFirst:
        ShowPage(0);
        break;
      case kPreviewPrior:
        ShowPage(model_.PageIndex() - 1);
        break;
      case kPreviewNext:
        ShowPage(model_.PageIndex() + 1);
        break;
      case kPreviewLast:
        ShowPage(PageCount() - 1);
        break;
      case kPreviewZoomOut:
        Zoom(-1);
        break;
      case kPreviewZoomIn:
        Zoom(+1);
        break;
      case kPreviewOutlineToggle:
        outline_visible_ = !outline_visible_;
        ShowWindow(outline_, outline_visible_ ? SW_SHOW : SW_HIDE);
        // Hiding the tree alone would leave its area empty; the new layout gives that width to the
        // page view or takes it back.
        Layout();
        break;
      case kPreviewFind:
        Find(true);
        break;
      case IDOK:  // Enter: in the search text it searches
        if (GetFocus() == search_edit_) Find(true);
        break;
      case kPreviewSave:
        Save();
        break;
      case kPreviewPrint:
        PrintFromPreview(window_, document_, options_);
        break;
      case kPreviewClose:
      case IDCANCEL:
        closed_ = true;
        break;
      default:
        break;
    }
  }

  // Reached only while the page view has the focus. True means the key was used; false lets
  // Windows handle it.
  bool OnKey(WPARAM key) {
    switch (key) {
      case VK_NEXT:
        ShowPage(model_.PageIndex() + 1);
        return true;
      case VK_PRIOR:
        ShowPage(model_.PageIndex() - 1);
        return true;
      case VK_HOME:
        ShowPage(0);
        return true;
      case VK_END:
        ShowPage(PageCount() - 1);
        return true;
      case VK_DOWN:
        Scroll(SB_VERT, SB_LINEDOWN);
        return true;
      case VK_UP:
        Scroll(SB_VERT, SB_LINEUP);
        return true;
      case VK_ADD:
        Zoom(+1);
        return true;
      case VK_SUBTRACT:
        Zoom(-1);
        return true;
      case VK_F3:  // the next match; with Shift the previous one
        // GetKeyState is negative while the key is down, so zero or more means Shift is not held
        // and the search goes forward.
        Find(GetKeyState(VK_SHIFT) >= 0);
        return true;
      default:
        return false;
    }
  }

  static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    PreviewWindow* self = OwnerOf<PreviewWindow>(window, message, lparam);
    if (self != nullptr) {
      switch (message) {
        case WM_SIZE:
          self->Layout();
          return 0;
        case WM_COMMAND:
          self->OnCommand(LOWORD(wparam));
          return 0;
        case WM_NOTIFY: {
          const auto* header = reinterpret_cast<const NMHDR*>(lparam);
          if (header->idFrom == kPreviewOutline && header->code == TVN_SELCHANGEDW) {
            const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lparam);
            // The report's own node has -1 and leaves the page as it is.
            if (change->itemNew.lParam >= 0 && change->itemNew.lParam != self->model_.PageIndex()) {
              self->ShowPage(static_cast<int>(change->itemNew.lParam));
            }
          }
          return 0;
        }
        case WM_CLOSE:
          // The default handling would destroy the window at once, while Run is still in its loop;
          // setting the flag lets the loop end first.
          self->closed_ = true;
          return 0;
        default:
          break;
      }
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  static LRESULT CALLBACK PageViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    PreviewWindow* self = OwnerOf<PreviewWindow>(window, message, lparam);
    if (self != nullptr) {
      switch (message) {
        case WM_PAINT: {
          PAINTSTRUCT paint;
          HDC dc = BeginPaint(window, &paint);
          self->Paint(dc);
          EndPaint(window, &paint);
          return 0;
        }
        case WM_PRINTCLIENT:
          self->Paint(reinterpret_cast<HDC>(wparam));
          return 0;
        // Non-zero tells Windows that the background is dealt with.
        case WM_ERASEBKGND:
          return 1;
        case WM_SIZE:
          self->UpdateScrollBars();
          return 0;
        case WM_VSCROLL:
          self->Scroll(SB_VERT, wparam);
          return 0;
        case WM_HSCROLL:
          self->Scroll(SB_HORZ, wparam);
          return 0;
        case WM_MOUSEWHEEL:
          // Only the wheel's direction counts: each message moves one line, whatever the size of
          // the turn.
          self->Scroll(SB_VERT, GET_WHEEL_DELTA_WPARAM(wparam) > 0 ? SB_LINEUP : SB_LINEDOWN);
          return 0;
        case WM_LBUTTONDOWN:
          // A click does not focus a window of an own class by itself, and without the focus the
          // keys in OnKey would not arrive.
          SetFocus(window);
          return 0;
        // Keeps dialog-style keyboard handling from using the arrow keys to move between controls,
        // so that they scroll the page.
        case WM_GETDLGCODE:
          return DLGC_WANTARROWS;
        case WM_KEYDOWN:
          if (self->OnKey(wparam)) return 0;
          break;
        default:
          break;
      }
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  const render::Document& document_;
  PreviewOptions options_;
  int dpi_;
  PreviewModel model_;
  bool outline_visible_;
  bool closed_ = false;
  // In screen pixels at the current zoom, from 0 up to what does not fit in the view.
  int scroll_x_ = 0, scroll_y_ = 0;
  HWND page_view_ = nullptr;
  HWND outline_ = nullptr;
  HWND search_edit_ = nullptr;
  HWND page_label_ = nullptr;
  HWND zoom_label_ = nullptr;
  HACCEL accelerators_ = nullptr;
  std::vector<HTREEITEM> page_nodes_;
  std::string paint_error_;  // the last drawing fault logged
};

}  // namespace

void ShowPreviewWindow(const render::Document& document, const PreviewOptions& options) {
  PreviewWindow window(document, options);
  window.Run();
}

}  // namespace kavrelin::ui
