// Band layout: one band with its values filled in, measured. The result's
// shapes are placed relative to the band's top left corner; the band's
// height grows with auto-height components. Sub-report components are left
// to the layout engine, which flows them across pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/barcode.h"
#include "platform/render/page.h"
#include "platform/render/text_metrics.h"
#include "platform/report/template_model.h"

namespace kavrelin::engine {

// Where a band's values come from while it is laid out.
class ValueSource {
 public:
  virtual ~ValueSource() = default;
  virtual std::string FieldValue(const std::string& pipeline, const std::string& field,
                                 const std::string& display_format) = 0;
  // A field component's value: FieldValue of its pipeline, field and
  // format, which a source may look up once per component rather than by
  // name for every row.
  virtual std::string ComponentFieldValue(const Component& component) {
    return FieldValue(component.pipeline, component.field, component.display_format);
  }
  virtual std::string Variable(SystemVariableKind kind, const std::string& display_format) = 0;
  // A memo's {#NAME}; unknown names give "".
  virtual std::string NamedVariable(const std::string& name) = 0;
  // An aggregate component's value so far, formatted.
  virtual std::string AggregateValue(const Component& component) = 0;
  // A field's value as the data gives it, without a format ("" for null).
  virtual std::string RawFieldValue(const std::string& pipeline, const std::string& field) {
    return FieldValue(pipeline, field, "");
  }
  // A field image component's picture in the current row, or the stored
  // picture an image component names by key; null when the field is empty
  // or there is no picture that can be shown (the source logs why).
  virtual std::shared_ptr<const render::Image> ComponentImage(const Component& /*component*/) {
    return nullptr;
  }
  // The symbol of a barcode request; throws render::BarcodeError. A source
  // may keep the symbols it made (a code per row repeats its values).
  virtual std::shared_ptr<const render::BarcodeSymbol> Barcode(
      const render::BarcodeRequest& request) {
    return std::make_shared<const render::BarcodeSymbol>(render::EncodeBarcode(request));
  }
};

// Whether a component prints, by its visible_when condition.
bool ComponentVisible(const Component& component, ValueSource& values);

struct BandImage {
  int height_um = 0;
  std::vector<render::RectShape> rects;
  std::vector<render::ImageShape> images;
  std::vector<render::CodeShape> codes;
  std::vector<render::LineShape> lines;
  std::vector<render::TextRun> texts;
};

BandImage LayOutBand(const Band& band, ValueSource& values, render::TextMetrics& metrics);
// The same into image, whose buffers are reused (a band laid out per row
// then costs no allocation of its own).
void LayOutBand(const Band& band, ValueSource& values, render::TextMetrics& metrics,
                BandImage& image);

// Moves a band image to (left_um, top_um) on a page and adds it there; the
// image's shapes move into the page, and the image is left empty.
void PlaceImage(BandImage&& image, int left_um, int top_um, render::Page& page);

}  // namespace kavrelin::engine
