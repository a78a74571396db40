// The Win32 toolkit: real windows for forms, MessageBoxW for messages, and
// the preview window (preview_win32.cpp). Controls keep the fixed IDs the
// forms give them, so automation and accessibility tools can find them.
// clang-format off
#include <windows.h>  // first: the other Windows headers need its types
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "platform/sys/diagnostic_log.h"
#include "platform/ui/preview_win32.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/win32_util.h"
#include "platform/ui/window_base_win32.h"

namespace kavrelin::ui {
namespace win32 {
namespace {

// The windows now in a modal loop, innermost last. Being a local static, the vector is created on
// first use.
std::vector<HWND>& ModalStack() {
  static std::vector<HWND> stack;
  return stack;
}

}  // namespace

// Gives the owner for the next form or message box, so a form opened from a handler belongs to the
// form that opened it. Outside modal loops it is the thread's active window, which may be null.
HWND InnermostModalWindow() {
  return ModalStack().empty() ? GetActiveWindow() : ModalStack().back();
}
void PushModalWindow(HWND window) { ModalStack().push_back(window); }
// Takes off the last window without looking which it is, so each push needs its own pop, in
// reverse order.
void PopModalWindow() {
  if (!ModalStack().empty()) ModalStack().pop_back();
}

// The caller keeps done and sets it from code that runs while messages are dispatched; the
// reference lets the loop see the change. The loop also ends when the window is gone or
// GetMessageW fails. It returns false only for WM_QUIT.
bool RunModalLoop(HWND window, const bool& done, bool dialog_keys, HACCEL accelerators) {
  HWND owner = GetWindow(window, GW_OWNER);
  // An owner that was already disabled stays disabled afterwards, so the loop leaves it as it
  // found it.
  bool owner_was_enabled = owner != nullptr && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  PushModalWindow(window);
  bool quit = false;
  MSG message;
  while (!done && IsWindow(window) != FALSE) {
    // The null window takes messages for every window of the thread, so the forms behind keep
    // painting. The result is 0 for WM_QUIT and -1 for an error.
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      break;
    }
    // Accelerators come before the dialog keys, which could otherwise use up the same key press.
    if (accelerators != nullptr && TranslateAcceleratorW(window, accelerators, &message) != 0)
      continue;
    // When this returns true the message has been handled, and dispatching it again would process
    // it twice.
    if (dialog_keys && IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  PopModalWindow();
  if (owner_was_enabled) {
    // Done while the modal window still exists. If it were destroyed with its owner still
    // disabled, Windows could activate a window of another program.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  // This loop has consumed the WM_QUIT, so it is posted again with its exit code for the loops
  // further out.
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
  return !quit;
}

}  // namespace win32

namespace {

using win32::Narrow;
using win32::Scale;
using win32::Wide;

constexpr wchar_t kFormClass[] = L"KavrelinForm";
constexpr wchar_t kMessageCaption[] = L"Kavrelin";
// Controls without a ControlId of their own are numbered from here: 1000, 1001 and so on.
constexpr int kFirstFreeId = 1000;
// Windows identifies a subclass by procedure and ID together, so setting and removing it must use
// the same pair.
constexpr UINT_PTR kEditSubclassId = 1;

// One form on screen: its window, its child windows, and the copying of
// state between the controls (the model) and the windows.
class FormWindow final : public win32::WindowBase {
 public:
  // Holds the form by reference, so the form must outlive the window. The DPI is read once and
  // used for all scaling.
  explicit FormWindow(Form& form) : form_(form), dpi_(win32::ScreenDpi()) {}
  // Called here and not left to the base class, so that form_ and children_ still exist for
  // messages sent while the window goes away.
  ~FormWindow() override { DestroyOwnWindow(); }

  ModalResult Run() {
    Create();
    bool done = false;
    // Set after Create, whose PushState therefore finds on_result_ empty. From here on a result
    // set by a handler ends the loop below.
    on_result_ = [&done] { done = true; };
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);
    // False means the program is quitting, which counts as cancelling the form.
    if (!win32::RunModalLoop(window_, done, true)) form_.Result = ModalResult::Cancel;
    // What was typed stays in the controls, also when the close box ended it.
    PullState();
    return form_.Result;
  }

 private:
  // Links a control, which the form owns, to its window. PullState, PushState and ControlOf all
  // work from these pairs.
  struct Child {
    Control* control;
    HWND window;
  };

  static void RegisterClassOnce() {
    // Windows takes a system colour in place of a brush when it is given as the colour's number
    // plus 1.
    RegisterOwnClass(kFormClass, &FormWindow::WindowProc,
                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  }

  // WS_VISIBLE is left out, so the window stays hidden until Run shows it with its children in
  // place and filled.
  DWORD Style() const {
    DWORD style = WS_CAPTION | WS_CLIPCHILDREN | WS_POPUP;
    if (form_.SystemMenu) style |= WS_SYSMENU;
    if (form_.MinimizeBox) style |= WS_MINIMIZEBOX;
    if (form_.MaximizeBox) style |= WS_MAXIMIZEBOX;
    if (form_.Border == BorderStyle::Sizeable) style |= WS_THICKFRAME;
    return style;
  }

  void Create() {
    RegisterClassOnce();
    DWORD style = Style();
    DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    int width = Scale(form_.Width, dpi_);
    int height = Scale(form_.Height, dpi_);
    // Width and Height measure the whole window. If either is missing, the size comes from the
    // client area plus the frame: a client width of 400 with borders of 8 gives a rectangle from
    // -8 to 408, so a width of 416.
    if (form_.Width <= 0 || form_.Height <= 0) {
      RECT frame{0, 0, Scale(form_.ClientWidth, dpi_), Scale(form_.ClientHeight, dpi_)};
      AdjustWindowRectEx(&frame, style, FALSE, ex_style);
      width = frame.right - frame.left;
      height = frame.bottom - frame.top;
    }
    int left = Scale(form_.Left, dpi_);
    int top = Scale(form_.Top, dpi_);
    // Centres in the work area, which leaves out the taskbar. A window 400 wide in an area from 0
    // to 1920 starts at 760.
    if (form_.Position == FormPosition::ScreenCenter) {
      RECT work{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      left = work.left + (work.right - work.left - width) / 2;
      top = work.top + (work.bottom - work.top - height) / 2;
    }
    CreateTopLevel(kFormClass, form_.Caption,
                   {ex_style, style, left, top, width, height, win32::InnermostModalWindow()});
    // A negative height asks for the height of the characters without internal leading. The font
    // must be set before the children are created, as ControlBox measures captions with it.
    SetFont(CreateFontW(-Scale(form_.Font.height_px, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        static_cast<DWORD>(form_.Font.charset), OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                        Wide(form_.Font.name).c_str()));
    CreateChildren();
    PushState();
  }

  // Child windows are created in tab order, which is the order Tab follows;
  // controls that are no tab stops come after, in declaration order.
  void CreateChildren() {
    std::vector<Control*> ordered;
    for (const auto& control : form_.Controls()) ordered.push_back(control.get());
    // Tab orders 2, -1, 0, -1 become 0, 2, -1, -1. The sort must be stable so that equal orders
    // keep the order of declaration.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Control* a, const Control* b) {
      int a_order = a->TabOrder < 0 ? INT_MAX : a->TabOrder;
      int b_order = b->TabOrder < 0 ? INT_MAX : b->TabOrder;
      return a_order < b_order;
    });
    int next_free_id = kFirstFreeId;
    for (Control* control : ordered) {
      int id = control->ControlId != 0 ? control->ControlId : next_free_id++;
      HWND child = CreateChild(*control, id);
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
      children_.push_back({control, child});
    }
  }

  // Children are created hidden and without text; PushState fills them in and shows them.
  HWND CreateChild(Control& control, int id) {
    const wchar_t* window_class = L"STATIC";
    DWORD style = WS_CHILD;
    DWORD ex_style = 0;
    switch (control.Kind()) {
      case ControlKind::Label:
        // SS_NOPREFIX shows an ampersand as it stands instead of underlining the next letter.
        style |= SS_LEFT | SS_NOPREFIX;
        break;
      case ControlKind::Edit:
        window_class = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL |
                 (static_cast<Edit&>(control).PasswordMask ? ES_PASSWORD : 0);
        ex_style = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::Button:
        window_class = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case ControlKind::CheckBox:
        window_class = L"BUTTON";
        // Windows flips an automatic check box itself before it reports the click; OnCommand
        // relies on that.
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
      case ControlKind::ListBox: {
        auto& list = static_cast<ListBox&>(control);
        window_class = L"LISTBOX";
        // LBS_NOTIFY is needed for the double-click notification OnCommand waits for.
        // LBS_NOINTEGRALHEIGHT keeps the designed height instead of cutting it to whole items.
        style |= WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
        // A multicolumn list box scrolls sideways, so the vertical bar is exchanged for a
        // horizontal one.
        if (list.Columns > 1)
          style = (style & ~static_cast<DWORD>(WS_VSCROLL)) | LBS_MULTICOLUMN | WS_HSCROLL;
        if (list.MultiSelect) style |= LBS_EXTENDEDSEL;
        ex_style = WS_EX_CLIENTEDGE;
        break;
      }
    }
    RECT box = ControlBox(control);
    HWND child = CreateWindowExW(ex_style, window_class, L"", style, box.left, box.top,
                                 box.right - box.left, box.bottom - box.top, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 win32::ModuleInstance(), nullptr);
    if (control.Kind() == ControlKind::Edit) {
      // The last argument comes back to EditProc as data, which is how that static function
      // reaches this object.
      SetWindowSubclass(child, &FormWindow::EditProc, kEditSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
      // A MaxLength of 0 or less leaves the edit at its default limit.
      if (int limit = static_cast<Edit&>(control).MaxLength; limit > 0)
        SendMessageW(child, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    }
    if (control.Kind() == ControlKind::ListBox) {
      auto& list = static_cast<ListBox&>(control);
      SendMessageW(child, LB_SETITEMHEIGHT, 0, Scale(list.ItemHeight, dpi_));
      if (list.Columns > 1)
        SendMessageW(child, LB_SETCOLUMNWIDTH,
                     static_cast<WPARAM>((box.right - box.left) / list.Columns), 0);
    }
    return child;
  }

  // Gives the control's place in client pixels, so the form's window must exist. A list box
  // aligned to the bottom spans the full client width and takes only its Height from the design.
  RECT ControlBox(const Control& control) const {
    RECT client{};
    GetClientRect(window_, &client);
    if (control.Kind() == ControlKind::ListBox &&
        static_cast<const ListBox&>(control).AlignBottom) {
      return {0, client.bottom - Scale(control.Height, dpi_), client.right, client.bottom};
    }
    // Scales edges, not sizes: a control that ends at 51 and one that starts at 51 get the same
    // pixel, so neighbours still touch after rounding.
    RECT box{Scale(control.Left, dpi_), Scale(control.Top, dpi_),
             Scale(control.Left + control.Width, dpi_), Scale(control.Top + control.Height, dpi_)};
    // The designed size is a minimum. At a scale of 1, a label at 10 with width 50 and text 70
    // wide gets the right edge max(60, 10 + 70 + 2) = 82.
    if (control.Kind() == ControlKind::Label && static_cast<const Label&>(control).AutoSize) {
      SIZE extent = TextExtent(control.Caption);
      box.right = std::max(box.right, box.left + extent.cx + 2);
      box.bottom = std::max(box.bottom, box.top + extent.cy);
    }
    // A check box never cuts its caption: where the screen's font is wider
    // than the designed one it grows to the right.
    if (control.Kind() == ControlKind::CheckBox) {
      SIZE extent = TextExtent(control.Caption);
      // Room for the check mark and the gap before the caption.
      int glyph = GetSystemMetrics(SM_CXMENUCHECK) + Scale(8, dpi_);
      box.right = std::max(box.right, box.left + glyph + extent.cx);
    }
    return box;
  }

  SIZE TextExtent(const std::string& text) const {
    SIZE extent{0, 0};
    std::wstring wide = Wide(text);
    HDC dc = GetDC(window_);
    // Without the form's font the device context would measure with its default one. The old font
    // goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, Font());
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    return extent;
  }

  // Windows -> controls: what the person changed in the windows.
  void PullState() {
    // Labels and buttons are passed over, as the person cannot change them.
    for (const Child& child : children_) {
      Control& control = *child.control;
      if (control.Kind() == ControlKind::Edit) {
        static_cast<Edit&>(control).Text = Narrow(win32::WindowText(child.window));
      } else if (control.Kind() == ControlKind::CheckBox) {
        static_cast<CheckBox&>(control).Checked =
            SendMessageW(child.window, BM_GETCHECK, 0, 0) == BST_CHECKED;
      } else if (control.Kind() == ControlKind::ListBox) {
        auto& list = static_cast<ListBox&>(control);
        // Makes one flag per item, so the writes below stay in range.
        list.Selected.resize(list.Items.size(), false);
        for (std::size_t index = 0; index < list.Items.size(); ++index) {
          // LB_GETSEL gives -1 on an error, which the comparison counts as not selected.
          list.Selected[index] = SendMessageW(child.window, LB_GETSEL, index, 0) > 0;
        }
        list.ItemIndex = static_cast<int>(SendMessageW(child.window, LB_GETCARETINDEX, 0, 0));
      }
    }
  }

  // Controls -> windows: what the handlers changed in the controls.
  void PushState() {
    for (const Child& child : children_) {
      Control& control = *child.control;
      std::wstring text;
      if (control.Kind() == ControlKind::Edit) {
        text = Wide(static_cast<Edit&>(control).Text);
      } else if (control.Kind() != ControlKind::ListBox) {
        text = Wide(control.Caption);
      }
      // Writing the text of an edit again would put its caret back at the start, so the text is
      // set only where it differs.
      if (control.Kind() != ControlKind::ListBox && win32::WindowText(child.window) != text) {
        SetWindowTextW(child.window, text.c_str());
      }
      // The boxes of these two kinds can depend on the caption, which a handler may just have
      // changed.
      if (control.Kind() == ControlKind::Label || control.Kind() == ControlKind::CheckBox) {
        RECT box = ControlBox(control);
        SetWindowPos(child.window, nullptr, box.left, box.top, box.right - box.left,
                     box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (control.Kind() == ControlKind::CheckBox) {
        SendMessageW(child.window, BM_SETCHECK,
                     static_cast<CheckBox&>(control).Checked ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      if (control.Kind() == ControlKind::ListBox)
        PushList(static_cast<ListBox&>(control), child.window);
      // IsWindowVisible is also false while the form itself is hidden. During Create each visible
      // control therefore gets its ShowWindow call and appears together with the form.
      if ((IsWindowVisible(child.window) != FALSE) != control.Visible) {
        ShowWindow(child.window, control.Visible ? SW_SHOWNA : SW_HIDE);
      }
      EnableWindow(child.window, control.Enabled ? TRUE : FALSE);
    }
    // Comes after the loop, so all windows are up to date before the modal loop is told to end.
    if (form_.Result != ModalResult::None && on_result_) on_result_();
  }

  void PushList(ListBox& list, HWND window) {
    auto count = static_cast<std::size_t>(SendMessageW(window, LB_GETCOUNT, 0, 0));
    // Emptying the list box also loses its selection and scroll position, so it is refilled only
    // when the counts differ.
    if (count != list.Items.size()) {
      SendMessageW(window, LB_RESETCONTENT, 0, 0);
      for (const std::string& item : list.Items) {
        std::wstring wide = Wide(item);
        SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
      }
    }
    // Runs after any refill and sends only the differences.
    for (std::size_t index = 0; index < list.Items.size(); ++index) {
      bool selected = list.IsSelected(static_cast<int>(index));
      if ((SendMessageW(window, LB_GETSEL, index, 0) > 0) != selected) {
        SendMessageW(window, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(index));
      }
    }
  }

  // Every event: the windows' state into the controls, the handler (its
  // errors shown as the class library does), the controls' state back.
  void Dispatch(const std::function<void()>& handler) {
    // The order matters. Without the pull, the handler would see text from before the person's
    // last input, and the push would then write that old text back over it.
    PullState();
    RunEventHandler(handler);
    PushState();
  }

  // Returns null for a window that is not one of the form's children.
  Control* ControlOf(HWND child) const {
    for (const Child& entry : children_) {
      if (entry.window == child) return entry.control;
    }
    return nullptr;
  }

  // Finds the control by its window handle, not by ID. The notification code is in the high word
  // of wparam.
  void OnCommand(WPARAM wparam, LPARAM lparam) {
    Control* control = ControlOf(reinterpret_cast<HWND>(lparam));
    if (control == nullptr)
      return;  // Esc and Enter without a target: no cancel or default button here
    UINT code = HIWORD(wparam);
    if (control->Kind() == ControlKind::Button && code == BN_CLICKED) {
      Dispatch([control] { static_cast<Button*>(control)->Click(); });
    } else if (control->Kind() == ControlKind::CheckBox && code == BN_CLICKED) {
      // Windows has already flipped the box and Dispatch has copied the new state into Checked, so
      // just the handler is run.
      Dispatch([control] {
        auto* box = static_cast<CheckBox*>(control);
        if (box->OnClick) box->OnClick(*box);
      });
    } else if (control->Kind() == ControlKind::ListBox && code == LBN_DBLCLK) {
      Dispatch([control] {
        auto* list = static_cast<ListBox*>(control);
        if (list->OnDblClick) list->OnDblClick(*list);
      });
    }
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = OwnerOf<FormWindow>(window, message, lparam);
    if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
      case WM_COMMAND:
        self->OnCommand(wparam, lparam);
        return 0;
      case WM_CLOSE:
        // Returning 0 keeps the default handling from destroying the window, which Run still has
        // to read in its last PullState.
        self->form_.CloseBox();
        if (self->on_result_) self->on_result_();
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  // Each character typed into an edit goes through its key-press event
  // first; a key set to 0 is swallowed. Enter is the edit's own, not the
  // dialog's.
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                   UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<FormWindow*>(data);
    // The dialog code asks the edit whether it wants the pending key. Claiming Enter here lets it
    // arrive below as WM_CHAR 13, where the key-press handler sees it.
    if (message == WM_GETDLGCODE && lparam != 0) {
      const auto* pending = reinterpret_cast<const MSG*>(lparam);
      if (pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN) {
        return DefSubclassProc(window, message, wparam, lparam) | DLGC_WANTMESSAGE;
      }
    }
    if (message == WM_CHAR) {
      // The cast holds because CreateChild subclasses edits only.
      auto* edit = static_cast<Edit*>(self->ControlOf(window));
      auto key = static_cast<char32_t>(wparam);
      // Runs before the character is inserted, so Text does not contain it yet. The handler can
      // change key: if it turns 'a' into 'A', the edit receives 'A'.
      if (edit != nullptr && edit->OnKeyPress)
        self->Dispatch([edit, &key] { edit->OnKeyPress(*edit, key); });
      // Enter stops here after its handler has run, since a single-line edit would only beep at
      // it. The handler may also have destroyed the window, which must then not be called.
      if (key == 0 || key == U'\r' || !IsWindow(window)) return 0;
      return DefSubclassProc(window, message, static_cast<WPARAM>(key), lparam);
    }
    // This is the last message a window receives, so the subclass is removed here and the message
    // still passed on.
    if (message == WM_NCDESTROY)
      RemoveWindowSubclass(window, &FormWindow::EditProc, kEditSubclassId);
    return DefSubclassProc(window, message, wparam, lparam);
  }

  Form& form_;
  int dpi_;
  std::vector<Child> children_;
  // Empty until Run sets it, which is why callers test it first.
  std::function<void()> on_result_;
};

class Win32Toolkit final : public Toolkit {
 public:
  Win32Toolkit() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
  }

  ModalResult ShowModal(Form& form) override {
    // The window lives as long as this call. It is destroyed on return, after Run has copied the
    // input into the form and the modal loop has enabled the owner again.
    FormWindow window(form);
    return window.Run();
  }

  void ShowMessage(const std::string& text) override {
    HWND owner = win32::InnermostModalWindow();
    // With an owner, MB_APPLMODAL blocks that window. Without one, MB_TASKMODAL is needed to block
    // the thread's other top-level windows.
    UINT modality =
        owner == nullptr ? static_cast<UINT>(MB_TASKMODAL) : static_cast<UINT>(MB_APPLMODAL);
    const int answer = MessageBoxW(owner, Wide(text).c_str(), kMessageCaption,
                                   static_cast<UINT>(MB_OK) | modality);
    // A box that cannot be shown (no desktop) returns at once; its text
    // goes where the administrator looks instead.
    if (answer <= 0) {
      sys::Diagnostic("message box not shown (Win32 error " + std::to_string(GetLastError()) +
                      "): " + text);
    }
  }

  void ShowPreview(const render::Document& document, const PreviewOptions& options) override {
    ShowPreviewWindow(document, options);
  }
};

}  // namespace

// The class is local to this file, so other code reaches it through the Toolkit interface.
std::unique_ptr<Toolkit> MakePlatformToolkit() { return std::make_unique<Win32Toolkit>(); }

}  // namespace kavrelin::ui
