/*
 * Turns image bytes into shared decoded pictures in two ways. While rows print, a small
 * most-recent-first list answers repeated bytes without decoding them again. Ahead of layout, a
 * walk over the template's bands gathers the components that name a key, and the pictures read for
 * them go into a map. In both, a failed decode is logged and stored as null, so a null entry means
 * "tried already", not "still to do".
 */
#include "platform/report/field_images.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/sys/diagnostic_log.h"

namespace kavrelin::engine {

std::shared_ptr<const render::Image> FieldImages::Picture(const Component& component,
                                                          const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  const auto found = std::find_if(kept_.begin(), kept_.end(),
                                  [&](const Entry& entry) { return entry.bytes == bytes; });
  if (found != kept_.end()) {
    // Splicing relinks the node without copying the bytes, and found stays valid for the next
    // line.
    kept_.splice(kept_.begin(), kept_, found);
    return found->picture;
  }
  std::shared_ptr<const render::Image> picture;
  try {
    picture = render::DecodeImage(bytes);
  } catch (const render::ImageError& error) {
    sys::Diagnostic(component.place + " (" + component.pipeline + "." + component.field +
                    "): the image cannot be shown: " + error.what());
  }
  // A null picture is kept too: the same bad bytes are then found above and not logged again while
  // they stay in the list. A 17th distinct value pushes out the one used longest ago.
  kept_.push_front({bytes, picture});
  if (kept_.size() > kKept) kept_.pop_back();
  return picture;
}

namespace {

// Each image component that names a key, in the template's order, with
// those of sub-reports.
void KeyedImages(const Band* band, std::vector<const Component*>& found) {
  if (!band) return;
  for (const Component& component : band->components) {
    if (component.kind == ComponentKind::Image && !component.image_key.empty())
      found.push_back(&component);
    // Sub-reports can nest, so their bands go through the same walk; a band the template lacks is
    // null and ends it.
    if (component.sub_report) {
      KeyedImages(component.sub_report->header.get(), found);
      KeyedImages(component.sub_report->detail.get(), found);
      KeyedImages(component.sub_report->footer.get(), found);
    }
  }
}

}  // namespace

StoredPictures ReadStoredPictures(const Template& report_template, ImageSource* source) {
  std::vector<const Component*> keyed;
  for (const Band* band : {report_template.title.get(), report_template.page_header.get(),
                           report_template.detail.get(), report_template.page_footer.get(),
                           report_template.summary.get()})
    KeyedImages(band, keyed);
  for (const Group& group : report_template.groups) {
    KeyedImages(group.header.get(), keyed);
    KeyedImages(group.footer.get(), keyed);
  }
  StoredPictures pictures;
  for (const Component* component : keyed) {
    const std::string& key = component->image_key;
    if (pictures.count(key) != 0) continue;
    // Indexing inserts a null entry before the read. Whatever fails below, the key then counts as
    // seen, and a second component naming it causes neither another read nor another log line.
    std::shared_ptr<const render::Image>& picture = pictures[key];
    const std::optional<std::string> bytes =
        source ? source->StoredImage(key) : std::optional<std::string>();
    if (!bytes) {
      sys::Diagnostic(component->place + " (key " + key +
                      "): the store holds no picture of this key; the box stays empty");
      continue;
    }
    try {
      picture = render::DecodeImage(*bytes);
    } catch (const render::ImageError& error) {
      sys::Diagnostic(component->place + " (key " + key +
                      "): the stored picture cannot be shown: " + error.what());
    }
  }
  return pictures;
}

}  // namespace kavrelin::engine
