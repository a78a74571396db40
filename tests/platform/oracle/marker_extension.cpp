// A shared library that only leaves a trace: loading it writes the file
// named by KAVRELIN_MARKER_FILE. The store guard test offers it to SQLite's
// load_extension in every disguise; the file must never appear.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void WriteMarker() {
  const char* path = std::getenv("KAVRELIN_MARKER_FILE");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "w")) {
    std::fputs("loaded\n", file);
    std::fclose(file);
  }
}

}  // namespace
