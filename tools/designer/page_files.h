// The designer's page: its static files (HTML, CSS, JavaScript modules),
// compiled into the program from tools/designer/page by the build
// (cmake/KavrelinEmbed.cmake), so both builds serve them with nothing
// installed beside the program and nothing fetched at run time.
#pragma once

#include <string_view>

namespace kavrelin::tools {

struct PageFile {
  std::string_view name;  // "designer.js"
  std::string_view content_type;
  std::string_view bytes;
};

// The file of that name, or null. Names are exact: no folders.
const PageFile* FindPageFile(std::string_view name);

}  // namespace kavrelin::tools
