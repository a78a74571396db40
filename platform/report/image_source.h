// ImageSource: where the report engine reads the store's shared pictures
// (a chamber's logo, a signature) by their keys. The data module gives one
// over its own read-only session; the engine knows neither the table nor
// its query, and tests give it small fakes.
#pragma once

#include <optional>
#include <string>

namespace kavrelin::engine {

class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // The picture file's bytes stored under key (keys match exactly, case
  // included); none when the store holds no picture of that key. Throws
  // std::exception when the store cannot be read.
  virtual std::optional<std::string> StoredImage(const std::string& key) = 0;
};

}  // namespace kavrelin::engine
