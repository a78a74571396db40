// A PDF or text render loads no cairo, pango, fontconfig or X library: the
// fonts come from the font service and cairo only from the PNG module,
// loaded when the first PNG is written. Read from the process's own map of
// loaded objects; this program links the library and nothing of cairo.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "platform/render/document_writer.h"
#include "platform/render/page.h"

namespace kavrelin::render {
namespace {

// The file names of the objects mapped into this process.
std::set<std::string> LoadedObjects() {
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> names;
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.rfind('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
      names.insert(line.substr(slash + 1));
  }
  return names;
}

std::set<std::string> Drawing(const std::set<std::string>& objects) {
  std::set<std::string> found;
  for (const std::string& name : objects)
    for (const char* prefix : {"libcairo", "libpango", "libfontconfig", "libX", "libxcb",
                               "libpixman", "libkavrelin-png"})
      if (name.rfind(prefix, 0) == 0) found.insert(name);
  return found;
}

bool AnyStartsWith(const std::set<std::string>& names, const std::string& prefix) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
}

std::string Listed(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

TEST(LoadedLibrariesTest, PdfAndTextLoadNoDrawingLibrariesAndPngLoadsThemOnDemand) {
  Page page;
  page.width_um = 105000;
  page.height_um = 148000;
  TextRun run;
  run.width_um = 80000;
  run.height_um = 5000;
  run.baseline_um = 4000;
  run.text = "İzmir Çağlayan Işık";
  page.texts.push_back(run);
  Document document;
  document.pages = {page, page};
  WriteDocument(document, "loaded_libraries.pdf");
  WriteDocument(document, "loaded_libraries.txt");
  const std::set<std::string> after_pdf = Drawing(LoadedObjects());
  EXPECT_TRUE(after_pdf.empty()) << Listed(after_pdf);

  // The PNG writer loads its module, and cairo with it, found by soname.
  WriteDocument(document, "loaded_libraries.png");
  const std::set<std::string> after_png = Drawing(LoadedObjects());
  EXPECT_TRUE(AnyStartsWith(after_png, "libcairo.so")) << Listed(after_png);
  EXPECT_TRUE(AnyStartsWith(after_png, "libkavrelin-png.so.")) << Listed(after_png);
  EXPECT_FALSE(AnyStartsWith(after_png, "libpango")) << Listed(after_png);
}

}  // namespace
}  // namespace kavrelin::render
