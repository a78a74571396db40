// kavrelin: the command-line host of the report library, and the tools
// around its report store.
#include <cstdio>
#include <cstring>
#include <string>

#include "kavrelin_version.h"
#include "tools/command.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: kavrelin <command> [arguments]\n\ncommands:\n");
  for (const auto& command : kavrelin::tools::Commands()) {
    std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
  }
  std::fprintf(out,
               "\n'kavrelin <command> --help' describes a command; 'kavrelin --version' prints "
               "the version.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("kavrelin %s\n", KAVRELIN_VERSION);
    return 0;
  }
  for (const auto& command : kavrelin::tools::Commands()) {
    if (std::string(argv[1]) == command.name) {
      return command.run(kavrelin::tools::Arguments(argv + 2, argv + argc));
    }
  }
  std::fprintf(stderr, "kavrelin: unknown command '%s'\n\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}
