// Name matching with case ignored, for pipeline, field and item names. ASCII
// and the Turkish letters fold to lower case; the four Turkish i's (I, ı, İ,
// i) all fold to i, so a name typed either way finds its row.
#pragma once

#include <string>
#include <string_view>

namespace kavrelin::engine {

std::string FoldNameCase(std::string_view name);
bool SameName(std::string_view left, std::string_view right);

}  // namespace kavrelin::engine
