// The pictures of field image components, decoded from each row's bytes:
// the same bytes (one logo on many rows, a member's logo on every page)
// are decoded once and shared, so a PDF holds them once. Bytes that are not
// an image that can be shown give no picture, and one diagnostic line with
// the component's place and the reason, however often they print; the
// report goes on.
//
// The store's shared pictures that image components name by key are read
// once per report, before its layout, the same way: a key the store does
// not hold, or bytes that cannot be shown, leave the box empty with one
// diagnostic line.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "platform/render/image.h"
#include "platform/report/image_source.h"
#include "platform/report/template_model.h"

namespace kavrelin::engine {

class FieldImages {
 public:
  // The picture of bytes for component; null for empty bytes or ones that
  // cannot be shown (logged the first time).
  std::shared_ptr<const render::Image> Picture(const Component& component,
                                               const std::string& bytes);

 private:
  // The last few distinct values, most recent first: rows of one report
  // repeat a handful of pictures, and a long list of members' logos must
  // not stay in memory.
  static constexpr std::size_t kKept = 16;
  struct Entry {
    std::string bytes;
    std::shared_ptr<const render::Image> picture;  // null: it could not be shown
  };
  std::list<Entry> kept_;
};

// The pictures of a template's image keys, by key; null for one that cannot
// be shown.
using StoredPictures = std::map<std::string, std::shared_ptr<const render::Image>>;

// Reads each key the template's image components name from source, once
// per key, and decodes it. Without a source every key is logged as not
// there. A store that cannot be read throws what source throws.
StoredPictures ReadStoredPictures(const Template& report_template, ImageSource* source);

}  // namespace kavrelin::engine
