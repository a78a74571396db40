/*
 * Shows a document page by page as text in the terminal, with search, saving as PDF and printing.
 * ShowConsolePreview opens the screen session, and PreviewScreen::Run then loops: draw, read a
 * key, let Handle act on it. The model keeps the current page, search text and match; the screen
 * adds the scroll position and a status text that the next draw shows. Text grids are laid out
 * once, one for each page, and picked by the model's page index.
 */
#include "platform/ui/preview_console.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/render/document_writer.h"
#include "platform/render/print_fit.h"
#include "platform/render/text_grid.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/sys/print_queue.h"
#include "platform/sys/temporary_folder.h"
#include "platform/sys/utf8.h"
#include "platform/ui/console_screen.h"
#include "platform/ui/preview_model.h"

namespace kavrelin::ui {
namespace {

using console::Key;

constexpr int kHorizontalStep = 8;  // columns per Left/Right

class PreviewScreen {
 public:
  PreviewScreen(const render::Document& document, const PreviewOptions& options)
      : model_(document, options) {
    for (const render::Page& page : document.pages) grids_.push_back(render::LayOutTextGrid(page));
  }

  void Run() {
    for (bool open = true; open;) {
      Draw();
      Key key = console::ReadKey();
      if (key.status != ERR) open = Handle(key);
    }
  }

 private:
  // The title and the footer take a row each, so 24 lines leave 22. The minimum of 1 keeps the
  // scrolling sums sensible on a tiny terminal.
  int BodyRows() const { return std::max(1, LINES - 2); }

  const render::TextGrid* Grid() const {
    if (model_.PageCount() == 0) return nullptr;
    return &grids_[static_cast<std::size_t>(model_.PageIndex())];
  }

  void Draw() {
    erase();
    curs_set(0);
    const render::Document& document = model_.Document();
    const std::string title = model_.Options().caption + " - " +
                              (document.title.empty() ? "Report" : document.title) + " - " +
                              model_.PageLabel();
    console::Fill(0, 0, COLS, A_REVERSE);
    console::Put(0, 1, title, COLS - 2, A_REVERSE);
    if (const render::TextGrid* grid = Grid()) DrawGrid(*grid);
    console::Fill(LINES - 1, 0, COLS, A_REVERSE);
    const std::string footer =
        status_.empty() ? "PgDn/PgUp: page  arrows: scroll  /: find  n/N: next/previous  s: "
                          "save PDF  p: print  q/Esc: close"
                        : status_;
    console::Put(LINES - 1, 1, footer, COLS - 2, A_REVERSE);
    refresh();
  }

  // The rows of the grid in view, shifted left by the horizontal scroll;
  // the match drawn standing out where it lies.
  void DrawGrid(const render::TextGrid& grid) {
    for (int row = 0; row < BodyRows(); ++row) {
      const std::size_t index = static_cast<std::size_t>(scroll_) + static_cast<std::size_t>(row);
      if (index >= grid.rows.size()) break;
      // left_ counts characters, not bytes, so the row is decoded before its start is cut off.
      std::u32string line = sys::DecodeUtf8(grid.rows[index]);
      line.erase(0, std::min(line.size(), static_cast<std::size_t>(left_)));
      console::Put(1 + row, 0, sys::EncodeUtf8(line), COLS);
    }
    const render::TextMatch* match = model_.MatchOnPage();
    // run_index picks an entry both in the grid's places and in the page's texts, so the two must
    // be in the same order.
    if (match == nullptr || match->run_index >= grid.places.size()) return;
    const render::GridPlace& place = grid.places[match->run_index];
    const std::string& run_text = model_.CurrentPage()->texts[match->run_index].text;
    // The match is given in bytes but the grid counts characters: in "añb", the b lies at byte 3
    // but after 2 characters.
    const std::size_t before =
        sys::CharacterCount(std::string_view(run_text).substr(0, match->byte_offset));
    const std::string matched = run_text.substr(match->byte_offset, match->byte_length);
    const int row = static_cast<int>(place.row) - scroll_;
    const int column = static_cast<int>(place.column + before) - left_;
    // A match that begins outside the view is not highlighted, even if its end would reach into
    // it.
    if (row >= 0 && row < BodyRows() && column >= 0 && column < COLS)
      console::Put(1 + row, column, matched, COLS - column, A_STANDOUT);
  }

  void Page(int index) {
    const int before = model_.PageIndex();
    model_.ShowPage(index);
    // The model decides which page is shown, so the index is compared afterwards. The view returns
    // to the top on a real page change; the horizontal scroll stays.
    if (model_.PageIndex() != before) scroll_ = 0;
  }

  void Scroll(int rows, int columns) {
    const render::TextGrid* grid = Grid();
    if (grid == nullptr) return;
    // 60 rows with 22 in view give 38 as the last first row; a page that fits gives 0.
    const int last_row = std::max(0, static_cast<int>(grid->rows.size()) - BodyRows());
    scroll_ = std::clamp(scroll_ + rows, 0, last_row);
    std::size_t widest = 0;
    for (const std::string& row : grid->rows) widest = std::max(widest, sys::CharacterCount(row));
    // The extra 1 leaves a blank column after the widest row: 100 characters on 80 columns scroll
    // as far as 21.
    const int last_column = std::max(0, static_cast<int>(widest) - COLS + 1);
    left_ = std::clamp(left_ + columns, 0, last_column);
  }

  void Find(bool ask, bool forward) {
    if (!model_.Options().text_search_enabled) return;
    std::string text = model_.SearchText();
    if (ask) {
      // The last search text is proposed. Esc leaves before the model is touched, so n and N go on
      // with the old text.
      if (!console::Prompt("Find: ", text)) return;
      model_.SetSearchText(text);
    }
    if (!(forward ? model_.FindNext() : model_.FindPrevious())) {
      status_ = "Text not found: " + model_.SearchText();
      return;
    }
    status_ = model_.MatchLabel() + ", " + model_.PageLabel();
    // The match's row in the middle of the view, its column in view.
    const render::TextMatch& match = *model_.Match();
    // Grid() follows the model's page, so it is read after the search, which must have moved the
    // model to the match's page.
    const render::GridPlace& place = Grid()->places[match.run_index];
    // With 22 body rows, a match in row 50 gives 50 - 11 = 39. Near the end of the page this may
    // be too far, and Scroll(0, 0) below brings both values back into range without moving
    // further.
    scroll_ = std::max(0, static_cast<int>(place.row) - BodyRows() / 2);
    left_ = std::max(0, static_cast<int>(place.column) - COLS / 2);
    Scroll(0, 0);
  }

  void Save() {
    // The title proposes the file name in the current folder; a slash in it
    // must not reach another folder unasked.
    const render::Document& document = model_.Document();
    std::string path = document.title.empty() ? std::string("report") : document.title;
    // A title "a/b" proposes "a_b.pdf". This happens before the prompt, so slashes the person
    // types there are kept.
    std::replace(path.begin(), path.end(), '/', '_');
    path += ".pdf";
    if (!console::Prompt("Save PDF as: ", path) || path.empty()) return;
    try {
      render::WriteDocument(document, path);
      status_ = "Saved " + path;
    } catch (const std::exception& error) {
      // A failed write is reported on the status line and the preview stays open.
      status_ = error.what();
    }
  }

  // The queue (the default proposed), the pages and the copies are asked
  // on the prompt line; the report goes to lp as our own PDF, and the
  // queue's answer is shown on the status line and logged. lp never writes
  // to the screen.
  void Print() {
    sys::PrintRequest request;
    request.printer = sys::DefaultPrinter();
    std::string pages, copies = "1";
    // The || stops at the first prompt ended with Esc, so the later questions are not asked.
    if (!console::Prompt("Print to printer (empty: the default): ", request.printer) ||
        !console::Prompt(
            "Pages (e.g. 1-2,4; empty: all " + std::to_string(model_.PageCount()) + "): ", pages) ||
        !console::Prompt("Copies: ", copies)) {
      status_ = "Not printed.";
      return;
    }
    const std::string wrong_pages = sys::CheckPageRanges(pages, model_.PageCount());
    const int copy_count = CopyCount(copies);
    // Both answers are checked before anything is written or sent. A copy count of 0 marks an
    // unusable number, and a complaint about the pages is shown in preference to one about the
    // copies.
    if (!wrong_pages.empty() || copy_count == 0) {
      status_ = "Not printed: " +
                (wrong_pages.empty()
                     ? "copies must be a number from 1 to " + std::to_string(sys::kMostCopies)
                     : wrong_pages) +
                ".";
      return;
    }
    request.pages = pages;
    request.copies = copy_count;
    request.title = model_.Options().print_job_name;
    // The paper size is taken from the page in view and goes with the whole job; without a page,
    // media is left as it was.
    if (const render::Page* page = model_.CurrentPage())
      request.media = render::PaperName(page->width_um, page->height_um);
    status_ = PrintDocument(request);
  }

  // 1 to kMostCopies, or 0 when text is not such a number.
  static int CopyCount(const std::string& text) {
    // At most three digits reach std::stoi, so it can neither overflow nor meet a sign or a blank.
    // "007" gives 7, while "0" gives 0 and is refused.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
      return 0;
    const int count = std::stoi(text);
    return count <= sys::kMostCopies ? count : 0;
  }

  std::string PrintDocument(const sys::PrintRequest& request) {
    // This name is for the messages; request.printer itself stays empty to mean the default.
    const std::string queue = request.printer.empty() ? "the default printer" : request.printer;
    try {
      // The folder object must live until SendToPrinter returns, because the PDF being sent lies
      // in it.
      const sys::TemporaryFolder folder("print");
      const std::string path = (folder.Path() / "report.pdf").string();
      render::WriteDocument(model_.Document(), path);
      const sys::PrintAnswer answer = sys::SendToPrinter(path, request);
      std::string line =
          (answer.sent ? "Sent to " : "Not printed on ") + queue + ": " + answer.text;
      sys::Diagnostic("print of \"" + request.title + "\": " + line);
      return line;
    } catch (const std::exception& error) {
      sys::Diagnostic("print of \"" + request.title + "\" failed: " + error.what());
      return std::string("Not printed: ") + error.what();
    }
  }

  // False when the preview closes.
  bool Handle(const Key& key) {
    // Cleared before the key acts, so a message from the action itself survives until the
    // following key.
    status_.clear();
    // Characters and function keys share numbers, so the status must be looked at first: 258 is
    // KEY_DOWN as a key code but Ă as a character.
    if (key.status == OK) return HandleCharacter(key.code);
    switch (key.code) {
      case KEY_NPAGE:
        Page(model_.PageIndex() + 1);
        break;
      case KEY_PPAGE:
        // The index is passed on unchecked: PgUp on the first page asks for -1, and End in a
        // document without pages does too. ShowPage has to cope with such values.
        Page(model_.PageIndex() - 1);
        break;
      case KEY_HOME:
        Page(0);
        break;
      case KEY_END:
        Page(model_.PageCount() - 1);
        break;
      case KEY_DOWN:
        Scroll(1, 0);
        break;
      case KEY_UP:
        Scroll(-1, 0);
        break;
      case KEY_RIGHT:
        Scroll(0, kHorizontalStep);
        break;
      case KEY_LEFT:
        Scroll(0, -kHorizontalStep);
        break;
      // Other keys change nothing, but Run draws again after them, so a KEY_RESIZE gets a picture
      // in the new LINES and COLS.
      default:
        break;
    }
    return true;
  }

  bool HandleCharacter(wint_t code) {
    switch (code) {
      case 27:  // Esc
      case L'q':
        return false;
      case L'/':
        Find(true, true);
        break;
      case L'n':
        Find(false, true);
        break;
      case L'N':
        Find(false, false);
        break;
      case L's':
        Save();
        break;
      case L'p':
        Print();
        break;
      case L' ':
        Page(model_.PageIndex() + 1);
        break;
      default:
        break;
    }
    return true;
  }

  PreviewModel model_;
  std::vector<render::TextGrid> grids_;
  std::string status_;
  int scroll_ = 0;  // first grid row in view
  int left_ = 0;    // first grid column in view
};

}  // namespace

void ShowConsolePreview(const render::Document& document, const PreviewOptions& options) {
  // Declared first, so it ends last, and an exception from the preview still gives the terminal
  // back. If the terminal cannot be used, it throws before any page is laid out.
  console::ScreenSession screen;
  PreviewScreen preview(document, options);
  preview.Run();
}

}  // namespace kavrelin::ui
