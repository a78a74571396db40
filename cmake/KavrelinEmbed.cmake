# Writes a C++ file holding files as byte arrays, for FindPageFile
# (tools/designer/page_files.h). Run as a script:
#   cmake -DOUTPUT=page_files.cpp -DFOLDER=dir -DFILES=a.html,b.js -P KavrelinEmbed.cmake
# Each file's content type follows its extension.
string(REPLACE "," ";" FILES "${FILES}")
set(kv_body "")
set(kv_table "")
set(kv_index 0)
foreach(kv_file IN LISTS FILES)
  file(READ "${FOLDER}/${kv_file}" kv_hex HEX)
  string(LENGTH "${kv_hex}" kv_hex_length)
  math(EXPR kv_size "${kv_hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," kv_bytes "${kv_hex}")
  string(REGEX REPLACE "(('[^']*',){24})" "\\1\n" kv_bytes "${kv_bytes}")
  if(kv_file MATCHES "\\.html$")
    set(kv_type "text/html; charset=utf-8")
  elseif(kv_file MATCHES "\\.css$")
    set(kv_type "text/css; charset=utf-8")
  elseif(kv_file MATCHES "\\.js$")
    set(kv_type "text/javascript; charset=utf-8")
  else()
    set(kv_type "application/octet-stream")
  endif()
  string(APPEND kv_body "constexpr char kFile${kv_index}[] = {\n${kv_bytes}0};\n")
  string(APPEND kv_table
         "    {\"${kv_file}\", \"${kv_type}\", std::string_view(kFile${kv_index}, ${kv_size})},\n")
  math(EXPR kv_index "${kv_index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by cmake/KavrelinEmbed.cmake from ${FOLDER}; do not edit.
#include \"tools/designer/page_files.h\"

namespace kavrelin::tools {
namespace {
${kv_body}
constexpr PageFile kFiles[] = {
${kv_table}};
}  // namespace

const PageFile* FindPageFile(std::string_view name) {
  for (const PageFile& file : kFiles)
    if (file.name == name) return &file;
  return nullptr;
}

}  // namespace kavrelin::tools
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
