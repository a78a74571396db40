#include "platform/report/field_images.h"

#include <algorithm>

#include "platform/sys/diagnostic_log.h"

namespace kavrelin::engine {

std::shared_ptr<const render::Image> FieldImages::Picture(const Component& component,
                                                          const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  const auto found = std::find_if(kept_.begin(), kept_.end(),
                                  [&](const Entry& entry) { return entry.bytes == bytes; });
  if (found != kept_.end()) {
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
  kept_.push_front({bytes, picture});
  if (kept_.size() > kKept) kept_.pop_back();
  return picture;
}

}  // namespace kavrelin::engine
