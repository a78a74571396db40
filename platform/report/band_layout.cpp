/*
 * Turns one band of a report template into positioned shapes and text, then puts the result on a
 * page. LayOutBand takes the components in order, skips hidden ones and lays out the rest by kind,
 * in coordinates relative to the band's top-left corner. Text is first resolved through the
 * ValueSource, then wrapped, then cut to its box line by line, and the band grows when a component
 * ends below it. PlaceImage afterwards shifts everything by the band's position and moves it into
 * the page. No state lives here: the BandImage belongs to the caller, who can pass the same one
 * again.
 */
#include "platform/report/band_layout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/render/barcode.h"
#include "platform/report/decimal.h"
#include "platform/report/memo_text.h"
#include "platform/report/text_wrap.h"
#include "platform/sys/diagnostic_log.h"

namespace kavrelin::engine {
namespace {

// A memo text's value; `fields_empty` tells whether it names fields and
// every one of them is empty.
std::string MemoValue(const std::string& text, ValueSource& values, bool* fields_empty = nullptr) {
  std::vector<MemoPiece> pieces;
  // This return leaves fields_empty untouched, so a caller that passes it must set it beforehand,
  // as JoinedParts does.
  if (!ParseMemoText(text, pieces)) return text;  // the loader has refused such texts already
  std::string result;
  bool any_field = false;
  bool all_empty = true;
  for (const MemoPiece& piece : pieces) {
    switch (piece.kind) {
      case MemoPiece::Kind::Literal:
        result += piece.text;
        break;
      case MemoPiece::Kind::Field: {
        const std::string value = values.FieldValue(piece.pipeline, piece.field, "");
        any_field = true;
        if (!value.empty()) all_empty = false;
        result += value;
        break;
      }
      case MemoPiece::Kind::Variable:
        result += values.NamedVariable(piece.text);
        break;
    }
  }
  // Only fields count: a part "({TEL})" with an empty TEL gives "()" and reports true, even though
  // the result has text. Without any_field, a part made of literals alone would be reported as
  // empty too.
  if (fields_empty) *fields_empty = any_field && all_empty;
  return result;
}

bool Blank(std::string_view text) {
  // An empty text is blank as well, since the search then finds nothing.
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The parts that come out with something, joined: "Ayşe Öztürk" from
// {ADI} and {SOYADI}, "Ortak AŞ" from {KURUMUNVANI} with no blank before it.
std::string JoinedParts(const Component& component, ValueSource& values) {
  std::string result;
  bool first = true;
  for (const std::string& part : component.parts) {
    bool fields_empty = false;
    std::string value = MemoValue(part, values, &fields_empty);
    // A skipped part leaves first as it was, so the separator only ever stands between two parts
    // that are shown: "A", "" and "B" joined by "-" give "A-B".
    if (fields_empty || Blank(value)) continue;
    if (!first) result += component.separator;
    first = false;
    result += value;
  }
  return result;
}

std::string ComponentText(const Component& component, ValueSource& values) {
  switch (component.kind) {
    case ComponentKind::Label:
      return component.text;
    case ComponentKind::Field:
      return values.ComponentFieldValue(component);
    case ComponentKind::Memo:
      return component.parts.empty() ? MemoValue(component.text, values)
                                     : JoinedParts(component, values);
    case ComponentKind::SystemVariable:
      return values.Variable(component.variable, component.display_format);
    case ComponentKind::Aggregate:
      return values.AggregateValue(component);
    // The remaining kinds draw shapes or pictures and have no text of their own.
    default:
      return "";
  }
}

// A number, or a field shown through a display format (amounts, dates),
// cut at its end would read as another value; one that does not fit its
// box shows as #### instead, as spreadsheets do. Other text is cut at the
// box in whole letters, so it never runs into the next column.
bool ReadsAsValue(const Component& component, const std::string& text) {
  if (component.kind != ComponentKind::Field) return false;
  // With a display format the content no longer matters, so a formatted date with month names
  // counts as a value too.
  if (!component.display_format.empty()) return true;
  bool digit = false;
  for (const char letter : text) {
    if (letter >= '0' && letter <= '9') {
      digit = true;
    } else if (std::string_view(".,-+% ").find(letter) == std::string_view::npos) {
      // One other byte makes it ordinary text: "12.05.2024" and "%18" read as values, "A4" does
      // not. Bytes of non-ASCII letters end up here as well.
      return false;
    }
  }
  // Signs and blanks alone, such as "-", are not a value and are cut like other text.
  return digit;
}

std::string FittedLine(const Component& component, std::string line, render::TextMetrics& metrics) {
  if (!ReadsAsValue(component, line))
    return CutToWidth(std::move(line), component.font, component.width_um, metrics);
  // The length has to be taken before the line is moved away. Cutting only shortens a text, so an
  // equal length below means that the whole value fits.
  const std::size_t size = line.size();
  std::string cut = CutToWidth(std::move(line), component.font, component.width_um, metrics);
  if (cut.size() == size) return cut;
  // One # per byte of the value, cut to the box in turn: "125000" in a box three # wide shows as
  // "###".
  return CutToWidth(std::string(size, '#'), component.font, component.width_um, metrics);
}

// Lays out the lines of a text component; returns the height it takes.
int PlaceLines(const Component& component, std::string* lines, std::size_t line_count,
               render::TextMetrics& metrics, BandImage& image) {
  const render::FontExtents extents = metrics.Extents(component.font);
  // At least 1, because the fixed-height case divides by it, and metrics can come back as 0 when
  // no font could be measured.
  const int line_height = std::max(1, extents.LineHeightUm());
  std::size_t shown = line_count;
  if (!component.auto_height) {
    // A fixed height shows the lines that fit, and always the first.
    shown = std::max<std::size_t>(1, static_cast<std::size_t>(component.height_um / line_height));
    // The cap comes after the minimum of one, so an empty list shows nothing and lines is never
    // read past its end. A box 10000 high with lines of 4200 has room for 2; one 3000 high gives
    // 0, raised to 1.
    shown = std::min(shown, line_count);
  }
  for (std::size_t index = 0; index < shown; ++index) {
    std::string& line = lines[index];
    // An empty line makes no run but still uses up its index, so the lines after it keep their
    // distance.
    if (line.empty()) continue;
    render::TextRun run;
    run.left_um = component.left_um;
    run.top_um = component.top_um + static_cast<int>(index) * line_height;
    run.width_um = component.width_um;
    run.height_um = line_height;
    run.baseline_um = extents.ascent_um;
    run.alignment = component.alignment;
    run.font = component.font;
    // A line wider than its box never runs into the next column, whatever
    // draws it. (Page numbers and totals are filled in later, over
    // placeholders.)
    const bool final_text = component.kind == ComponentKind::Label ||
                            component.kind == ComponentKind::Field ||
                            component.kind == ComponentKind::Memo;
    run.text = final_text ? FittedLine(component, std::move(line), metrics) : std::move(line);
    image.texts.push_back(std::move(run));
  }
  const int text_height = static_cast<int>(shown) * line_height;
  // Auto height only grows: three lines of 4200 in a component 5000 high take 12600, while one
  // line leaves it at 5000. A fixed height is returned as it is, even if its first line is taller.
  return component.auto_height ? std::max(component.height_um, text_height) : component.height_um;
}

// Lays out a text component; returns the height it takes.
int LayOutText(const Component& component, ValueSource& values, render::TextMetrics& metrics,
               BandImage& image) {
  // A system variable is never wrapped, whatever the template says; a line break in its text still
  // sends it through WrapText.
  const bool wrap = component.word_wrap && component.kind != ComponentKind::SystemVariable;
  std::string text = ComponentText(component, values);
  // Most texts are one line as they are (a field of a row): no list of lines.
  // (Two scans for one byte each: find_first_of searches its set once per
  // byte of the text.)
  if (!wrap && text.find('\n') == std::string::npos && text.find('\r') == std::string::npos)
    return PlaceLines(component, &text, 1, metrics, image);
  std::vector<std::string> lines =
      WrapText(std::move(text), component.font, component.width_um, wrap, metrics);
  return PlaceLines(component, lines.data(), lines.size(), metrics, image);
}

// The picture's box in its frame, by the component's fit mode.
render::ImageShape PlaceFittedImage(const Component& component,
                                    std::shared_ptr<const render::Image> image) {
  render::ImageShape shape;
  // The picture starts out filling the whole frame. That stands for any fit mode not handled
  // below, and also when there is no image or it has no pixels.
  shape.frame_left_um = shape.left_um = component.left_um;
  shape.frame_top_um = shape.top_um = component.top_um;
  shape.frame_width_um = shape.width_um = component.width_um;
  shape.frame_height_um = shape.height_um = component.height_um;
  shape.pen_width_um = component.pen_width_um;
  shape.pen_color = component.pen_color;
  if (image && image->width_px > 0 && image->height_px > 0) {
    const int natural_width = std::max(1, image->NaturalWidthUm());
    const int natural_height = std::max(1, image->NaturalHeightUm());
    // The picture keeps its own size from the frame's top-left corner and may reach beyond the
    // frame, whose own fields stay the component's box.
    if (component.fit == ImageFit::Original) {
      shape.width_um = natural_width;
      shape.height_um = natural_height;
    } else if (component.fit == ImageFit::Keep) {
      // The smaller ratio makes both sides fit: 40000 by 20000 in a frame of 30000 by 30000 has
      // ratios 0.75 and 1.5, so it becomes 30000 by 15000 and moves down 7500. Small pictures are
      // enlarged the same way.
      const double scale = std::min(static_cast<double>(component.width_um) / natural_width,
                                    static_cast<double>(component.height_um) / natural_height);
      shape.width_um = static_cast<int>(std::lround(natural_width * scale));
      shape.height_um = static_cast<int>(std::lround(natural_height * scale));
      shape.left_um += (component.width_um - shape.width_um) / 2;
      shape.top_um += (component.height_um - shape.height_um) / 2;
    }
  }
  shape.image = std::move(image);
  return shape;
}

std::string BarcodeValue(const Component& component, ValueSource& values) {
  // A bound field wins over the memo text.
  if (!component.field.empty()) return values.ComponentFieldValue(component);
  return MemoValue(component.text, values);
}

// The bars scaled into the component's box (a QR code square and centred,
// a linear code across the whole width, its text below the bars in the
// component's font), in the font's colour.
void PlaceBarcode(const Component& component, const render::BarcodeSymbol& symbol,
                  render::TextMetrics& metrics, BandImage& image) {
  // Both sizes are divisors below.
  if (symbol.width <= 0 || symbol.height <= 0) return;
  const bool qr = component.symbology == BarcodeSymbology::Qr;
  const render::FontExtents extents = metrics.Extents(component.font);
  const bool text = !qr && component.show_text && !symbol.texts.empty();
  const int text_height_um = text ? extents.LineHeightUm() : 0;
  double scale_x = component.width_um / symbol.width;
  double scale_y = 0, left = component.left_um, top = component.top_um, bars_top = 0;
  // One scale for both directions keeps the modules square: 25 by 25 modules in a box of 30000 by
  // 20000 get 800 each, and the code moves 5000 to the right.
  if (qr) {
    scale_x = std::min(scale_x, component.height_um / symbol.height);
    scale_y = scale_x;
    left += (component.width_um - symbol.width * scale_x) / 2;
    top += (component.height_um - symbol.height * scale_y) / 2;
  } else {
    double bars_bottom = 0;
    // The search for the bars' vertical range starts inverted, so the first bar sets both ends.
    // With no bars the range stays negative, and the floor of 1e-6 keeps the division below valid.
    bars_top = symbol.height;
    for (const render::BarcodeBar& bar : symbol.bars) {
      bars_top = std::min(bars_top, bar.top);
      bars_bottom = std::max(bars_bottom, bar.top + bar.height);
    }
    const double bars_units = std::max(1e-6, bars_bottom - bars_top);
    // The bars' own range, not the symbol's height, fills what the text leaves: 15000 less 4000 of
    // text over bars 50 units high gives 220 per unit. Text taller than the box leaves bars of
    // height 0.
    scale_y = std::max(0, component.height_um - text_height_um) / bars_units;
  }
  const auto um = [](double value) { return static_cast<int>(std::lround(value)); };
  for (const render::BarcodeBar& bar : symbol.bars) {
    const int bar_left = um(left + bar.left * scale_x);
    const int bar_top = um(top + (bar.top - bars_top) * scale_y);
    render::RectShape rect;
    rect.left_um = bar_left;
    rect.top_um = bar_top;
    // Both edges are rounded and then subtracted, so touching bars share an edge. At 333.4 per
    // unit, a bar from 1 to 2 runs from 333 to 667, where the next one starts; a width rounded by
    // itself would end at 666.
    rect.width_um = um(left + (bar.left + bar.width) * scale_x) - bar_left;
    rect.height_um = um(top + (bar.top - bars_top + bar.height) * scale_y) - bar_top;
    rect.pen_width_um = 0;
    rect.filled = true;
    rect.fill_color = component.font.color;
    image.rects.push_back(rect);
  }
  if (!text) return;
  for (const render::BarcodeText& piece : symbol.texts) {
    render::TextRun run;
    run.font = component.font;
    run.text = piece.text;
    run.width_um = metrics.TextWidthUm(component.font, piece.text);
    const int x_um = um(left + piece.x * scale_x);
    // The run's box is exactly as wide as its text, so the anchor is settled here: with x 10000
    // and width 4000 the left edge is 10000 for Start, 6000 for End and 8000 otherwise.
    run.left_um = piece.anchor == render::BarcodeText::Anchor::Start ? x_um
                  : piece.anchor == render::BarcodeText::Anchor::End ? x_um - run.width_um
                                                                     : x_um - run.width_um / 2;
    run.top_um = component.top_um + component.height_um - text_height_um;
    run.height_um = text_height_um;
    run.baseline_um = extents.ascent_um;
    image.texts.push_back(std::move(run));
  }
}

// A value the symbology cannot take leaves the box empty; the report goes
// on, and the log says where and why.
void LayOutBarcode(const Component& component, ValueSource& values, render::TextMetrics& metrics,
                   BandImage& image) {
  const std::string value = BarcodeValue(component, values);
  try {
    const std::shared_ptr<const render::BarcodeSymbol> symbol =
        values.Barcode(BarcodeRequest(component, value));
    PlaceBarcode(component, *symbol, metrics, image);
    if (symbol->side > 0) {
      // The shared pointer points at the symbol's modules but holds the whole symbol, so they stay
      // alive without a copy. The value goes along for output that cannot draw the code.
      image.codes.push_back(
          {component.left_um, component.top_um, component.width_um, component.height_um,
           symbol->side, std::shared_ptr<const std::vector<bool>>(symbol, &symbol->dark), value});
    }
  } catch (const render::BarcodeError& error) {
    sys::Diagnostic(component.place + ": the barcode cannot show \"" + value +
                    "\": " + error.what());
  }
}

}  // namespace

bool ComponentVisible(const Component& component, ValueSource& values) {
  if (!component.visible_when) return true;
  const VisibleWhen& condition = *component.visible_when;
  const std::string value = values.RawFieldValue(condition.pipeline, condition.field);
  switch (condition.test) {
    case VisibilityTest::Empty:
      return Blank(value);
    case VisibilityTest::NotEmpty:
      return !Blank(value);
    case VisibilityTest::Equals: {
      // The texts are compared first, then as decimals, so two spellings of one number can match.
      // If either is not a number, the component is hidden.
      if (value == condition.value) return true;
      const std::optional<Decimal> number = Decimal::Parse(value);
      const std::optional<Decimal> wanted = Decimal::Parse(condition.value);
      return number && wanted && *number == *wanted;
    }
  }
  return true;
}

BandImage LayOutBand(const Band& band, ValueSource& values, render::TextMetrics& metrics) {
  BandImage image;
  LayOutBand(band, values, metrics, image);
  return image;
}

void LayOutBand(const Band& band, ValueSource& values, render::TextMetrics& metrics,
                BandImage& image) {
  // Clearing first lets a used image be passed in again; the vectors keep their memory from band
  // to band.
  image.rects.clear();
  image.images.clear();
  image.codes.clear();
  image.lines.clear();
  image.texts.clear();
  // The template's height is the minimum. A component at 4000 that takes 12600 stretches a band of
  // 10000 to 16600.
  image.height_um = band.height_um;
  for (const Component& component : band.components) {
    if (!ComponentVisible(component, values)) continue;  // no room taken either
    int bottom = component.top_um + component.height_um;
    switch (component.kind) {
      case ComponentKind::Label:
      case ComponentKind::Field:
      case ComponentKind::Memo:
      case ComponentKind::SystemVariable:
      case ComponentKind::Aggregate:
        bottom = component.top_um + LayOutText(component, values, metrics, image);
        break;
      case ComponentKind::Line:
        image.lines.push_back(
            {component.left_um, component.top_um, component.left_um + component.width_um,
             component.top_um + component.height_um, component.pen_width_um, component.pen_color});
        break;
      case ComponentKind::Rectangle:
        image.rects.push_back({component.left_um, component.top_um, component.width_um,
                               component.height_um, component.pen_width_um, component.pen_color,
                               component.filled, component.fill_color});
        break;
      case ComponentKind::SubReport:
        // A subreport draws nothing here and its template height must not stretch the band, so
        // only its top counts.
        bottom = component.top_um;
        break;
      case ComponentKind::Image:
        image.images.push_back(PlaceFittedImage(component, component.image_key.empty()
                                                               ? component.image
                                                               : values.ComponentImage(component)));
        break;
      case ComponentKind::FieldImage:
        image.images.push_back(PlaceFittedImage(component, values.ComponentImage(component)));
        break;
      case ComponentKind::Barcode:
        LayOutBarcode(component, values, metrics, image);
        break;
    }
    image.height_um = std::max(image.height_um, bottom);
  }
}

void PlaceImage(BandImage&& image, int left_um, int top_um, render::Page& page) {
  // Rectangles and lines are copied and shifted; pictures, codes and texts are moved out, as they
  // hold strings or shared pointers.
  for (render::RectShape rect : image.rects) {
    rect.left_um += left_um;
    rect.top_um += top_um;
    page.rects.push_back(rect);
  }
  for (render::ImageShape& shape : image.images) {
    // Frame and picture have separate corners, so both must be shifted or the picture would leave
    // its frame.
    shape.frame_left_um += left_um;
    shape.frame_top_um += top_um;
    shape.left_um += left_um;
    shape.top_um += top_um;
    page.images.push_back(std::move(shape));
  }
  for (render::CodeShape& code : image.codes) {
    code.frame_left_um += left_um;
    code.frame_top_um += top_um;
    page.codes.push_back(std::move(code));
  }
  for (render::LineShape line : image.lines) {
    line.x1_um += left_um;
    line.x2_um += left_um;
    line.y1_um += top_um;
    line.y2_um += top_um;
    page.lines.push_back(line);
  }
  for (render::TextRun& run : image.texts) {
    // The baseline needs no shift, as it is measured from the run's top.
    run.left_um += left_um;
    run.top_um += top_um;
    page.texts.push_back(std::move(run));
  }
  // The moved-from entries are dropped, so placing the same image twice adds nothing the second
  // time. Its height stays readable.
  image.rects.clear();
  image.images.clear();
  image.codes.clear();
  image.lines.clear();
  image.texts.clear();
}

}  // namespace kavrelin::engine
