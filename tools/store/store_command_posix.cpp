// kavrelin store init DIR: the demo report store from the scripts in store/.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"
#include "platform/sys/ascii_case.h"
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

// Where unixODBC reads data sources: the system-wide file (every user of
// the machine; its folder is $ODBCSYSINI when set) or this user's own
// ($ODBCINI when set).
std::string DataSourceFile(const std::string& scope) {
  if (scope == "system") {
    const char* folder = std::getenv("ODBCSYSINI");
    return folder != nullptr && *folder != '\0' ? std::string(folder) + "/odbc.ini"
                                                : "/etc/odbc.ini";
  }
  if (const char* file = std::getenv("ODBCINI"); file != nullptr && *file != '\0') return file;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.odbc.ini";
}

// The same on every machine (the manual page is made from it): paths as
// installed, not as found here.
std::string Help() {
  return std::string(
             "usage: kavrelin store init DIR [--write-dsn system|user] [--scripts SOURCE]\n\n"
             "Builds the demo report store in DIR (rapor.db, adr.db, uye.db) from the\n"
             "schema, seed, template and image files of SOURCE (default: the sources\n"
             "installed with the program, " KAVRELIN_INSTALLED_STORE_DIR
             ", else the source tree's),\n"
             "and prints its ODBC data source entry, ") +
         kDataSource +
         ".\nThe entry belongs in /etc/odbc.ini (system-wide: every user of the machine,\n"
         "the host's too; $ODBCSYSINI/odbc.ini when that is set) or in ~/.odbc.ini\n"
         "(this user's only; $ODBCINI when set).\n\n"
         "  --write-dsn system|user  adds the entry to that file (system needs root); a\n"
         "                           file that already names the data source is left as\n"
         "                           it is, and no store is built\n";
}

// The entry, as unixODBC reads it.
std::string DataSourceEntry(const fs::path& database) {
  return std::string("[") + kDataSource +
         "]\nDescription = Kavrelin demo report store\nDriver      = " + kDriver +
         "\nDatabase    = " + database.string() +
         // Without StepAPI the driver reads a whole result when it executes.
         "\nStepAPI     = 1\n";
}

// Whether file already has a section for the demo data source.
bool NamesDataSource(const std::string& file) {
  std::ifstream in(file);
  const std::string section = std::string("[") + kDataSource + "]";
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line == section) return true;
  }
  return false;
}

// Adds the entry at the end of file, made if absent (mode 644: a data
// source holds no secret).
bool AppendEntry(const std::string& file, const std::string& entry) {
  const bool existed = fs::exists(file);
  std::ofstream out(file, std::ios::app);
  if (existed) out << '\n';
  out << entry;
  out.close();
  if (!out) {
    std::fprintf(stderr, "kavrelin store: cannot write %s\n", file.c_str());
    return false;
  }
  std::error_code ignored;
  if (!existed)
    fs::permissions(file,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read,
                    ignored);
  return true;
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

// The shared pictures of store/images: every .png or .jpg not named by a
// member number, keyed by its name in capitals with '-' as '_'
// (oda-logo.png: ODA_LOGO).
std::vector<std::pair<std::string, fs::path>> SharedImageFiles(const fs::path& folder) {
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string stem = entry.path().stem().string();
    const std::string extension = entry.path().extension().string();
    if ((extension != ".png" && extension != ".jpg") || stem.empty() ||
        stem.find_first_not_of("0123456789") == std::string::npos)
      continue;
    std::string key = sys::UpperAscii(stem);
    std::replace(key.begin(), key.end(), '-', '_');
    files.emplace_back(key, entry.path());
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
  for (const auto& [key, path] : SharedImageFiles(source / "images"))
    rapor.WriteStoredImage(key, ReadWholeFile(path.string()),
                           "store/images/" + path.filename().string());
  for (const auto& [item_id, path] : TemplateFiles(source / "templates")) {
    const std::string text = ReadWholeFile(path.string());
    try {
      engine::LoadTemplate(text);
    } catch (const std::exception& error) {
      throw StoreError(path.string() + ": " + engine::ErrorText(error));
    }
    rapor.WriteTemplate(item_id, text);
  }
}

int Init(const fs::path& target, const fs::path& source,
         const std::optional<std::string>& write_dsn) {
  std::error_code error;
  const std::string dsn_file = write_dsn ? DataSourceFile(*write_dsn) : "";
  if (write_dsn && NamesDataSource(dsn_file)) {
    std::fprintf(stderr,
                 "kavrelin store: %s already names the data source %s; left as it is (edit "
                 "or remove that entry, or leave out --write-dsn)\n",
                 dsn_file.c_str(), kDataSource);
    return kFailed;
  }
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
  const std::string entry = DataSourceEntry(fs::absolute(target / "rapor.db"));
  std::printf("Store built in %s.\n\n", target.c_str());
  if (write_dsn) {
    if (!AppendEntry(dsn_file, entry)) return kFailed;
    std::printf("ODBC data source added to %s:\n\n%s\n", dsn_file.c_str(), entry.c_str());
  } else {
    std::printf(
        "ODBC data source, for %s (system-wide) or %s (this user's),\nor written there by "
        "--write-dsn system|user:\n\n%s\n",
        DataSourceFile("system").c_str(), DataSourceFile("user").c_str(), entry.c_str());
  }
  std::printf(
      "Then name it as ServerName in the registry file, /etc/kavrelin/registry.reg\n"
      "(KAVRELIN_REGISTRY names another):\n\n"
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\n\"ServerName\"=\"%s\"\n",
      kDataSource);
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
  std::optional<std::string> write_dsn;
  app->add_option("--write-dsn", write_dsn)->check(CLI::IsMember({"system", "user"}));
  if (const auto answered = ParseOrAnswer(*app, arguments, "store", Help())) return *answered;
  if (words.empty() || words[0] != "init")
    return UsageFailure("store", "usage: kavrelin store init DIR");
  if (words.size() != 2) return UsageFailure("store", "usage: kavrelin store init DIR");
  return Init(words[1], source, write_dsn);
}

}  // namespace kavrelin::tools
