// kavrelin template import|export|check: a report item's template between a
// file and rb_item, and a check of a template against the pipelines and
// fields that the store really gives a report run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/report/font_check.h"
#include "platform/report/memo_text.h"
#include "platform/report/template_loader.h"
#include "platform/sys/ascii_case.h"
#include "tools/store_command.h"
#include "tools/store_database.h"
#include "tools/template_authoring.h"
#include "tools/template_fit.h"

namespace kavrelin::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr const char* kCheckDsn = "KavrelinTemplateCheck";

void PrintUsage(std::FILE* out) {
  std::fprintf(
      out,
      "usage: kavrelin template export STORE_DIR ITEM_ID FILE\n"
      "       kavrelin template import STORE_DIR ITEM_ID FILE\n"
      "       kavrelin template check  STORE_DIR ITEM_ID [FILE] [--member KURUMNO]\n"
      "       kavrelin template new --sql ID [--member N] [--out FILE]\n"
      "       kavrelin template preview FILE --member N [--sql ID | --item ID] [--out OUT] "
      "[--watch]\n"
      "       kavrelin template fields [--member N]\n\n"
      "export writes the item's template to FILE; import checks FILE's format and\n"
      "stores it in the item; check opens the item's stored query and the detail\n"
      "datasets through the library's own data module and reports every pipeline\n"
      "or field the template names that they do not give. new, preview and fields\n"
      "work on"
      " the store the library is configured for (see their --help).\n");
}

// Accepts plain digits only, so a sign, a space or "12a" is refused. The limit of nine digits
// keeps the largest value, 999999999, inside an int, which means std::stoi cannot overflow here.
int ItemId(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      text.size() > 9) {
    throw StoreError("not an item id: " + text);
  }
  return std::stoi(text);
}

// A private ODBC configuration for this process, so that the check reads
// the store through the same driver and data module as the library does.
void UsePrivateDataSource(const fs::path& store) {
  // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
  // array and not a pointer to a literal.
  char pattern[] = "/tmp/kavrelin-check-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw StoreError("cannot create a temporary folder");
  const fs::path folder = pattern;
  std::ofstream(folder / "odbcinst.ini") << "[SQLite3]\nDriver=" << kDriver << "\n";
  // The section name must equal the database name that Check logs on with. The path is made
  // absolute so that it does not depend on the folder in which it is later resolved. Each stream
  // is a temporary that closes at the end of its statement, so both files are complete before the
  // variables below point to them.
  std::ofstream(folder / "odbc.ini")
      << "[" << kCheckDsn
      << "]\nDriver=SQLite3\nDatabase=" << fs::absolute(store / "rapor.db").string()
      << "\nStepAPI=1\n";
  setenv("ODBCSYSINI", folder.c_str(), 1);
  setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
}

// Returns 0 when the template fits and 1 when there are problems, which go to stdout as the
// command's result. A failure to read or open something throws instead, and RunTemplateCommand
// turns it into a message on stderr.
int Check(const fs::path& store, int item_id, const std::string& file, const std::string& member) {
  // This has to come before LogOn, because the data source name exists only in the private
  // configuration that the environment variables select.
  UsePrivateDataSource(store);
  Tdm_DLLRapor module;
  module.euOracleSession.SetLogonUsername("Rapor");
  module.euOracleSession.SetLogonDatabase(kCheckDsn);
  module.euOracleSession.LogOn();

  module.Oraitem1.SetVariable(0, std::to_string(item_id));
  module.Oraitem1.Open();
  if (module.Oraitem1.Eof()) throw StoreError("rb_item has no item " + std::to_string(item_id));
  // A given FILE replaces only the template text. The item must still exist, since its SQLID below
  // decides which stored query the template is checked against.
  const std::string text =
      file.empty() ? module.Oraitem1.FieldByName("TEMPLATE").AsString() : ReadWholeFile(file);
  const engine::Template report_template = engine::LoadTemplate(text);

  PrepareStoredQuery(module, module.Oraitem1.FieldByName("SQLID").AsString(), item_id);
  const std::vector<std::string> problems =
      FitProblems(report_template, CollectPipelines(module, member, item_id));
  module.euOracleSession.LogOff();
  for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
  if (!problems.empty()) return 1;
  std::printf("template of item %d fits the store\n", item_id);
  return 0;
}

}  // namespace

int RunTemplateCommand(const Arguments& arguments) {
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
    // Asking for help is a success and prints to stdout; giving no arguments is a usage error, so
    // the same text goes to stderr with exit code 2.
    PrintUsage(arguments.empty() ? stderr : stdout);
    return arguments.empty() ? 2 : 0;
  }
  // These three verbs parse their own options, so they are handed over without the verb before the
  // loop below can take --member out of the list.
  if (arguments[0] == "new")
    return RunTemplateNew(Arguments(arguments.begin() + 1, arguments.end()));
  if (arguments[0] == "fields")
    return RunTemplateFields(Arguments(arguments.begin() + 1, arguments.end()));
  if (arguments[0] == "preview")
    return RunTemplatePreview(Arguments(arguments.begin() + 1, arguments.end()));
  std::string member = "0";
  std::vector<std::string> positional;
  // Options are separated from positions, so --member may stand anywhere: "check DIR 7 --member
  // 12" and "check --member 12 DIR 7" both leave check, DIR and 7. When it is repeated, the last
  // value wins.
  for (size_t index = 0; index < arguments.size(); ++index) {
    if (arguments[index] == "--member" && index + 1 < arguments.size()) {
      member = arguments[++index];
    } else {
      positional.push_back(arguments[index]);
    }
  }
  const std::string& verb = positional[0];
  const bool file_required = verb == "import" || verb == "export";
  // The verb counts as a position: import and export need exactly four, while check takes three,
  // or four with FILE.
  if (positional.size() < 3 || positional.size() > 4 || (file_required && positional.size() != 4) ||
      (!file_required && verb != "check")) {
    PrintUsage(stderr);
    return 2;
  }
  try {
    const fs::path store = positional[1];
    const int item_id = ItemId(positional[2]);
    // check returns before StoreDatabase is opened, because it reads the store through ODBC and
    // the data module instead.
    if (verb == "check")
      return Check(store, item_id, positional.size() == 4 ? positional[3] : "", member);
    StoreDatabase rapor((store / "rapor.db").string(), false);
    if (verb == "export") {
      std::ofstream(positional[3], std::ios::binary) << rapor.ReadTemplate(item_id);
      return 0;
    }
    const std::string text = ReadWholeFile(positional[3]);
    // LoadTemplate throws on a malformed file and font problems return early, both before
    // WriteTemplate, so a rejected file leaves the item's stored template as it was. Pipelines and
    // fields are not compared with the store here; that is the work of check.
    const std::vector<std::string> fonts = engine::FontProblems(engine::LoadTemplate(text));
    if (!fonts.empty()) {
      for (const std::string& problem : fonts)
        std::fprintf(stderr, "kavrelin template: %s\n", problem.c_str());
      return 1;
    }
    rapor.WriteTemplate(item_id, text);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template: %s\n", error.what());
    return 1;
  }
}

}  // namespace kavrelin::tools
