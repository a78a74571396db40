// kavrelin store init DIR: the demo report store from the scripts in store/.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/report/template_loader.h"
#include "tools/command/command_line.h"
#include "tools/command/exit_codes.h"
#include "tools/host/report_library_module.h"
#include "tools/store/store_command.h"
#include "tools/store/store_database.h"

namespace kavrelin::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSchemas[] = {"rapor", "adr", "uye"};
constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// The installed store sources beside the program's folder (a package
// installs them there), else the source tree this program was built from.
std::string DefaultStoreSource() {
  const fs::path installed = fs::path(ProgramFolder()) / KAVRELIN_STORE_FROM_PROGRAM;
  std::error_code error;
  if (fs::is_directory(installed / "schema", error)) return installed.lexically_normal().string();
  return KAVRELIN_STORE_SOURCE_DIR;
}

constexpr const char* kDataSource = "KavrelinDemo";

std::string Help() {
  return "usage: kavrelin store init DIR [--scripts STORE_SOURCE]\n\n"
         "Builds the demo report store in DIR (rapor.db, adr.db, uye.db) from the\n"
         "schema, seed, template and image files of STORE_SOURCE (default: " +
         DefaultStoreSource() + ")\nand prints the ODBC data source entry to put into odbc.ini.\n";
}

// The templates of store/templates, named <ITEM_ID>-<name>.json, by item id.
std::vector<std::pair<int, fs::path>> TemplateFiles(const fs::path& folder) {
  std::vector<std::pair<int, fs::path>> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const size_t dash = name.find('-');
    if (entry.path().extension() != ".json" || dash == 0 || dash == std::string::npos ||
        name.find_first_not_of("0123456789") != dash) {
      continue;
    }
    files.emplace_back(std::stoi(name.substr(0, dash)), entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The members' logos of store/images, named <KURUMNO>.png or .jpg, by
// member number; the folder may be missing.
std::vector<std::pair<int, fs::path>> MemberLogoFiles(const fs::path& folder) {
  std::vector<std::pair<int, fs::path>> files;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string stem = entry.path().stem().string();
    const std::string extension = entry.path().extension().string();
    if ((extension != ".png" && extension != ".jpg") || stem.empty() || stem.size() > 9 ||
        stem.find_first_not_of("0123456789") != std::string::npos)
      continue;
    files.emplace_back(std::stoi(stem), entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Build(const fs::path& target, const fs::path& source) {
  for (const char* schema : kSchemas) {
    StoreDatabase database((target / (std::string(schema) + ".db")).string(), true);
    // Write-ahead logging: a host's open read statements (the datasets
    // stream their rows) then never lock out the administration tools, and
    // template import works while a session is live.
    database.Execute("PRAGMA journal_mode=WAL");
    database.Execute(ReadWholeFile((source / "schema" / (std::string(schema) + ".sql")).string()));
    database.Execute(ReadWholeFile((source / "seed" / (std::string(schema) + ".sql")).string()));
  }
  StoreDatabase adr((target / "adr.db").string(), false);
  for (const auto& [member, path] : MemberLogoFiles(source / "images"))
    adr.WriteMemberLogo(member, ReadWholeFile(path.string()));
  StoreDatabase rapor((target / "rapor.db").string(), false);
  for (const auto& [item_id, path] : TemplateFiles(source / "templates")) {
    const std::string text = ReadWholeFile(path.string());
    try {
      engine::LoadTemplate(text);
    } catch (const std::exception& error) {
      throw StoreError(path.string() + ": " + error.what());
    }
    rapor.WriteTemplate(item_id, text);
  }
}

int Init(const fs::path& target, const fs::path& source) {
  std::error_code error;
  fs::create_directories(target, error);
  for (const char* schema : kSchemas) {
    if (fs::exists(target / (std::string(schema) + ".db"))) {
      std::fprintf(stderr, "kavrelin store: %s already holds a store (%s.db); remove it first\n",
                   target.c_str(), schema);
      return kFailed;
    }
  }
  try {
    Build(target, source);
  } catch (const std::exception& failure) {
    for (const char* schema : kSchemas) fs::remove(target / (std::string(schema) + ".db"), error);
    std::fprintf(stderr, "kavrelin store: %s\n", failure.what());
    return kFailed;
  }
  const fs::path database = fs::absolute(target / "rapor.db");
  std::printf(
      "Store built in %s.\n\nODBC data source (odbc.ini):\n\n[%s]\nDescription = Kavrelin "
      "demo report store\n"
      "Driver      = %s\nDatabase    = %s\n"
      // Without StepAPI the driver reads a whole result when it executes.
      "StepAPI     = 1\n\nThen point ServerName (HKLM\\SOFTWARE\\VELMORA\\APP, "
      "or the .reg file in "
      "KAVRELIN_REGISTRY) at %s.\n",
      target.c_str(), kDataSource, kDriver, database.c_str(), kDataSource);
  return 0;
}

}  // namespace

const bool kStoreCommandInThisBuild = true;

int RunStoreCommand(const Arguments& arguments) {
  auto app = NewCommandLine("store");
  std::vector<std::string> words;
  std::string source = DefaultStoreSource();
  app->add_option("words", words);
  app->add_option("--scripts", source);
  if (const auto answered = ParseOrAnswer(*app, arguments, "store", Help())) return *answered;
  if (words.empty() || words[0] != "init")
    return UsageFailure("store", "usage: kavrelin store init DIR");
  if (words.size() != 2) return UsageFailure("store", "usage: kavrelin store init DIR");
  return Init(words[1], source);
}

}  // namespace kavrelin::tools
