// Pieces of template text for the engine's tests: a label, a field and a
// band around components, in the JSON form the loader reads.
#pragma once

#include <string>

namespace kavrelin::engine::testing {

inline std::string Label(const std::string& text, int top_um = 0, int width_um = 80000) {
  return R"({"kind": "label", "text": ")" + text + R"(", "top_um": )" + std::to_string(top_um) +
         R"(, "width_um": )" + std::to_string(width_um) + R"(, "height_um": 5000})";
}
inline std::string Field(const std::string& pipeline, const std::string& field, int left_um = 0) {
  return R"({"kind": "field", "pipeline": ")" + pipeline + R"(", "field": ")" + field +
         R"(", "left_um": )" + std::to_string(left_um) +
         R"(, "width_um": 60000, "height_um": 5000})";
}
inline std::string BandOf(int height_um, const std::string& components) {
  return R"({"height_um": )" + std::to_string(height_um) + R"(, "components": [)" + components +
         "]}";
}

}  // namespace kavrelin::engine::testing
