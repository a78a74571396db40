/*
 * Builds one string of SVG elements, every Append function adding its markup to the end of the
 * same output. PageSvg lays the white paper down first, then rectangles, pictures, lines and
 * texts; SVG paints in document order, so later kinds cover earlier ones. Positions go out in
 * micrometres without scaling, because the view box spans the page in the same unit. Only text
 * needs measuring: AppendText takes a run's width from the metrics and derives its start,
 * textLength and underline from it.
 */
#include "platform/render/svg_page.h"

#include <cstdio>

#include "platform/render/image.h"
#include "platform/sys/base64.h"

namespace kavrelin::render {
namespace {

// Serves element text and double-quoted attribute values alike, hence the quote. Each character is
// looked at once, so the ampersand of an entity just written is not escaped again.
void AppendEscaped(std::string& out, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// The buffer holds exactly "#", six digits and the terminator, so each channel must lie within 0
// to 255; 255, 128, 0 gives #FF8000.
std::string ColorText(const Color& color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  return text;
}

void AppendNumber(std::string& out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  out += text;
}

// The name goes out unescaped, so pass only literal attribute names.
void AppendAttribute(std::string& out, const char* name, double value) {
  out.append(" ").append(name).append("=\"");
  AppendNumber(out, value);
  out += '"';
}

void AppendRect(std::string& out, const RectShape& rect) {
  out += "<rect";
  AppendAttribute(out, "x", rect.left_um);
  AppendAttribute(out, "y", rect.top_um);
  AppendAttribute(out, "width", rect.width_um);
  AppendAttribute(out, "height", rect.height_um);
  // "none" has to be written out: SVG fills a shape without a fill attribute in black.
  out.append(" fill=\"").append(rect.filled ? ColorText(rect.fill_color) : "none").append("\"");
  if (rect.pen_width_um > 0) {
    out.append(" stroke=\"").append(ColorText(rect.pen_color)).append("\"");
    AppendAttribute(out, "stroke-width", rect.pen_width_um);
  }
  out += "/>\n";
}

void AppendLine(std::string& out, const LineShape& line) {
  out += "<line";
  AppendAttribute(out, "x1", line.x1_um);
  AppendAttribute(out, "y1", line.y1_um);
  AppendAttribute(out, "x2", line.x2_um);
  AppendAttribute(out, "y2", line.y2_um);
  out.append(" stroke=\"").append(ColorText(line.color)).append("\"");
  AppendAttribute(out, "stroke-width", line.width_um);
  out += "/>\n";
}

// The picture at its place, cut at its frame (a nested viewport), from the
// file's own bytes as a data address: the page loads nothing from elsewhere.
void AppendImage(std::string& out, const ImageShape& shape) {
  if (shape.image) {
    out += "<svg";
    AppendAttribute(out, "x", shape.frame_left_um);
    AppendAttribute(out, "y", shape.frame_top_um);
    AppendAttribute(out, "width", shape.frame_width_um);
    AppendAttribute(out, "height", shape.frame_height_um);
    out += " overflow=\"hidden\"><image";
    // The nested viewport has its own origin at the frame's corner: a picture at 12000 in a frame
    // at 10000 gets x 2000, and one starting left of the frame gets a negative x and is cut there.
    AppendAttribute(out, "x", shape.left_um - shape.frame_left_um);
    AppendAttribute(out, "y", shape.top_um - shape.frame_top_um);
    AppendAttribute(out, "width", shape.width_um);
    AppendAttribute(out, "height", shape.height_um);
    // Without preserveAspectRatio "none" the browser would keep the file's proportions and leave
    // part of the box empty.
    out.append(" preserveAspectRatio=\"none\" href=\"data:image/")
        .append(shape.image->format == ImageFormat::Jpeg ? "jpeg" : "png")
        .append(";base64,")
        .append(sys::EncodeBase64(shape.image->file))
        .append("\"/></svg>\n");
  }
  // Drawn after the viewport is closed, since inside it the outer half of the stroke would be
  // clipped away. A frame without a picture still gets its border.
  if (shape.pen_width_um > 0) {
    AppendRect(out, {shape.frame_left_um,
                     shape.frame_top_um,
                     shape.frame_width_um,
                     shape.frame_height_um,
                     shape.pen_width_um,
                     shape.pen_color,
                     false,
                     {}});
  }
}

void AppendText(std::string& out, const TextRun& run, TextMetrics& metrics) {
  if (run.text.empty()) return;
  const double width_um = metrics.TextWidthUm(run.font, run.text);
  double left_um = run.left_um;
  // With a box at 10000, 50000 wide, and a text of 30000, right alignment starts at 30000 and
  // centring at 20000.
  if (run.alignment == Alignment::Right) left_um += run.width_um - width_um;
  if (run.alignment == Alignment::Center) left_um += (run.width_um - width_um) / 2;
  const double size_um = run.font.size_tenths_pt / 10.0 * kMicrometresPerPoint;
  const double baseline_um = run.top_um + run.baseline_um;
  out += "<text";
  AppendAttribute(out, "x", left_um);
  AppendAttribute(out, "y", baseline_um);
  AppendAttribute(out, "font-size", size_um);
  out += " font-family=\"";
  AppendEscaped(out, run.font.family);
  out += "\"";
  if (run.font.bold) out += " font-weight=\"bold\"";
  if (run.font.italic) out += " font-style=\"italic\"";
  out.append(" fill=\"").append(ColorText(run.font.color)).append("\"");
  // A run measured at zero width gets no textLength, leaving the browser its own spacing.
  if (width_um > 0) {
    AppendAttribute(out, "textLength", width_um);
    out += " lengthAdjust=\"spacingAndGlyphs\"";
  }
  out += ">";
  AppendEscaped(out, run.text);
  out += "</text>\n";
  if (run.font.underline) {
    const double thickness_um = size_um * kUnderlineThicknessPerEm;
    // A stroke is centred on its y, so half the thickness is added to put its upper edge at the
    // offset below the baseline.
    const double y_um = baseline_um + size_um * kUnderlineOffsetPerEm + thickness_um / 2;
    out += "<line";
    AppendAttribute(out, "x1", left_um);
    AppendAttribute(out, "y1", y_um);
    AppendAttribute(out, "x2", left_um + width_um);
    AppendAttribute(out, "y2", y_um);
    out.append(" stroke=\"").append(ColorText(run.font.color)).append("\"");
    AppendAttribute(out, "stroke-width", thickness_um);
    out += "/>\n";
  }
}

}  // namespace

std::string PageSvg(const Page& page, TextMetrics& metrics) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"page\" viewBox=\"0 0 ";
  out.append(std::to_string(page.width_um)).append(" ").append(std::to_string(page.height_um));
  // Keeps repeated spaces, which would otherwise collapse although the measured width counts them.
  out += "\" xml:space=\"preserve\">\n";
  out.append("<rect class=\"paper\" x=\"0\" y=\"0\" width=\"")
      .append(std::to_string(page.width_um))
      .append("\" height=\"")
      .append(std::to_string(page.height_um))
      .append("\" fill=\"#FFFFFF\"/>\n");
  for (const RectShape& rect : page.rects) AppendRect(out, rect);
  for (const ImageShape& image : page.images) AppendImage(out, image);
  for (const LineShape& line : page.lines) AppendLine(out, line);
  for (const TextRun& run : page.texts) AppendText(out, run, metrics);
  out += "</svg>\n";
  return out;
}

}  // namespace kavrelin::render
