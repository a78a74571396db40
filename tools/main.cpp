// kavrelin: the command-line host of the report library, and the tools
// around its report store.
#include <cstdio>
#include <string>

#include "kavrelin_version.h"
#include "tools/command/command.h"
#include "tools/command/exit_codes.h"

namespace {

using kavrelin::tools::Commands;

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: kavrelin <command> [arguments]\n\ncommands:\n");
  for (const auto& command : Commands()) {
    if (command.listed) std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
  }
  std::fprintf(out,
               "\n'kavrelin help <command>' or 'kavrelin <command> --help' describes a command;\n"
               "'kavrelin --version' prints the version.\n\n%s",
               kavrelin::tools::kExitCodeHelp);
}

// Matches the exact name and finds unlisted commands too. The result points into what Commands()
// returns, so that container must outlive this call.
const kavrelin::tools::Command* Find(const std::string& name) {
  for (const auto& command : Commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

int UnknownCommand(const std::string& name) {
  std::fprintf(stderr, "kavrelin: unknown command '%s' (see kavrelin --help)\n", name.c_str());
  return kavrelin::tools::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return kavrelin::tools::kUsage;
  }
  const std::string first = argv[1];
  // A bare "help" is answered here, so the later "help" branch can rely on argv[2] being present.
  if (first == "--help" || first == "-h" || (first == "help" && argc == 2)) {
    PrintUsage(stdout);
    return kavrelin::tools::kSuccess;
  }
  if (first == "--version" || first == "version") {
    std::printf("kavrelin %s\n", KAVRELIN_VERSION);
    return kavrelin::tools::kSuccess;
  }
  if (first == "help") {
    const auto* command = Find(argv[2]);
    if (command == nullptr) return UnknownCommand(argv[2]);
    // Help for one command is its own --help: "kavrelin help render" runs the same code as
    // "kavrelin render --help".
    return command->run({"--help"});
  }
  const auto* command = Find(first);
  if (command == nullptr) return UnknownCommand(first);
  // The command sees only what follows its name: "kavrelin render --sql 5" passes {"--sql", "5"}.
  return command->run(kavrelin::tools::Arguments(argv + 2, argv + argc));
}
