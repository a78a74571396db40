// kavrelin template import|export|check: a report item's template between a
// file and rb_item, and a check of a template against the pipelines and
// fields that the store really gives a report run. The store is a SQLite
// store folder or any ODBC data source (--dsn), read through the library's
// own data module.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/file_text.h"
#include "platform/sys/registry.h"
#include "platform/sys/secret.h"
#include "platform/sys/secret_input.h"
#include "tools/command/command_line.h"
#include "tools/command/exit_codes.h"
#include "tools/host/report_options.h"
#include "tools/store/store_command.h"
#include "tools/template/run_probe.h"
#include "tools/template/template_authoring.h"
#include "tools/template/template_fit.h"
#include "tools/template/template_store.h"

namespace kavrelin::tools {
namespace {

// Sorts the command line into a TemplateRequest, opens the store it names and hands both to
// Export, Import or Check. These reach the store's data through StoredTemplate and ImportProblems,
// each of which logs a data module of its own on and off again. Import and Check share one way to
// a verdict: parse the text, open the item's row, take a probe run and compare the two. A template
// that does not fit is an ordinary result with its lines printed, while usage mistakes and
// failures travel as exceptions up to RunTemplateCommand, which turns them into exit codes.
constexpr const char* kHelp =
    R"(usage: kavrelin template export (STORE_DIR | --dsn NAME) ITEM_ID FILE
       kavrelin template import (STORE_DIR | --dsn NAME) ITEM_ID FILE [--force]
       kavrelin template check  (STORE_DIR | --dsn NAME) ITEM_ID [FILE] [--member KURUMNO]

export writes the item's template to FILE (whole or not at all). import
checks FILE's format and its fit to the store, as check does, and stores it
in the item; a template that does not fit is refused unless --force is
given, which imports it with a warning. check takes a report run's steps
up to the print through the library's own data module (the item's SQLID,
the fields dialog answered with empty fields, the address dialog not
shown) and reports each step a run would fail at, and every pipeline or
field the template (FILE, else the stored one) names that they do not
give. A template that cannot be read is shown with the place and reason
of the fault.

  STORE_DIR        a SQLite store folder (rapor.db, adr.db, uye.db; Linux)
  --dsn NAME       an ODBC data source instead: Oracle, PostgreSQL or SQLite
  --user NAME      its account (default: the report account settings)
  --password-stdin its password, the first line of standard input (default:
                   the report account settings)
  --member N       the member number the datasets are opened for (default 0)
  --force          import: store a template that does not fit the store

       kavrelin template new --sql ID [--member N] [--out FILE]
       kavrelin template preview FILE --member N [--sql ID | --item ID] [--out OUT] [--watch]
       kavrelin template fields [--member N]

new, preview and fields work on the store the library is configured for
(see their --help).
)";

std::string ReadFile(const std::string& path) { return sys::ReadFileText(path); }

// A template that cannot be read, with the loader's place and reason.
engine::Template LoadNamed(const std::string& text, const std::string& where) {
  try {
    return engine::LoadTemplate(text);
  } catch (const std::exception& error) {
    // The prefix tells which text is at fault, as check may be reading a file or the stored
    // template: a fault in item 12 begins "the template of item 12: ".
    throw std::runtime_error(where + ": " + engine::ErrorText(error));
  }
}

// The item's row and stored query opened in a logged-on module: the stored
// template.
std::string OpenItem(Tdm_DLLRapor& module, int item_id) {
  module.Oraitem1.SetVariable(0, std::to_string(item_id));
  module.Oraitem1.Open();
  // Eof right after the open means that no row matched. The dataset stays open on the row it
  // found, because Problems reads the SQLID from it later.
  if (module.Oraitem1.Eof())
    throw std::runtime_error("rb_item has no item " + std::to_string(item_id));
  return module.Oraitem1.FieldByName("TEMPLATE").AsString();
}

// The problems of report_template against what the store gives the item's
// report run for member, fonts first, then the run's own faults: the run's
// steps up to the print, taken on the item's SQLID with the store's
// definitions as a logon reads them.
std::vector<std::string> Problems(Tdm_DLLRapor& module, int item_id,
                                  const engine::Template& report_template,
                                  const std::string& member) {
  // Relies on OpenItem having run on this module for the same item_id; the value is copied out
  // before the probe's steps use the module.
  const std::string sql_id = module.Oraitem1.FieldByName("SQLID").AsString();
  const std::optional<int32_t> stored_query = StoredQueryId(sql_id);
  // The id may carry a zero fraction: "17.00" gives 17, while "17.5", an empty text or a number
  // beyond int32_t gives none. Without an id there is no run to probe, so this is an error and not
  // one of the problems, and --force does not get past it.
  if (!stored_query) {
    throw std::runtime_error("rb_sql has no stored query for item " + std::to_string(item_id) +
                             " (SQLID " + sql_id + ")");
  }
  module.ReadDefinitions();
  // Has to live until the pipelines are collected: its destructor takes the handler of the
  // calculated fields off Ora_Parametreler and puts the former toolkit back.
  RunProbe probe(module);
  const ProbedRun run = probe.Run(member, *stored_query, item_id);
  // A dataset whose step failed is not opened again but keeps that step's error. If ora_adresler
  // fails, a template that uses adresler is told so here, and the run's own fault follows below.
  std::vector<std::string> problems =
      FitProblems(report_template, CollectPipelines(module, run), CollectPictures(module));
  // Added whatever the template names: a run stops at a failing step even if the template uses
  // nothing from it.
  const std::vector<std::string> run_problems = RunProblems(run);
  problems.insert(problems.end(), run_problems.begin(), run_problems.end());
  return problems;
}

// Either store_folder or dsn is filled and the other stays empty. For check, an empty file means
// the template stored in the item.
struct TemplateRequest {
  std::string verb;
  std::string store_folder;  // or dsn
  std::string dsn;
  int item_id = 0;
  std::string file;
  std::string member = "0";
  bool force = false;
};

// Checks text (from where) against the store; prints the problems to out.
// True when it fits.
bool Fits(TemplateStore& store, const TemplateRequest& request, const std::string& text,
          const std::string& where, std::FILE* out) {
  // An unreadable template or an unknown item throws instead of coming back as a problem. So
  // --force can override the lines printed here, but never a template that the loader refuses.
  const std::vector<std::string> problems =
      ImportProblems(store, request.item_id, text, where, request.member);
  for (const std::string& problem : problems) std::fprintf(out, "%s\n", problem.c_str());
  return problems.empty();
}

int Export(TemplateStore& store, const TemplateRequest& request) {
  // Fetched whole before the file is touched, so an unknown item or a failed logon leaves an
  // existing FILE as it was.
  const std::string text = StoredTemplate(store, request.item_id);
  sys::WriteContentAtomically(request.file, text);
  std::printf("template of item %d written to %s\n", request.item_id, request.file.c_str());
  return kSuccess;
}

int Import(TemplateStore& store, const TemplateRequest& request) {
  // Read once: the string that is checked is the one that is stored, even if the file is saved
  // again in the meantime.
  const std::string text = ReadFile(request.file);
  if (!Fits(store, request, text, request.file, stderr)) {
    if (!request.force) {
      std::fprintf(stderr,
                   "kavrelin template: %s does not fit %s; not imported (--force imports it "
                   "anyway)\n",
                   request.file.c_str(), store.Name().c_str());
      return kFailed;
    }
    std::fprintf(stderr,
                 "kavrelin template: warning: %s does not fit %s; imported because of --force\n",
                 request.file.c_str(), store.Name().c_str());
  }
  // The text has been parsed and the item found by now, as Fits would have thrown otherwise; the
  // fit alone may have been waived by --force.
  store.WriteTemplate(request.item_id, text);
  std::printf("template of item %d imported from %s\n", request.item_id, request.file.c_str());
  return kSuccess;
}

int Check(TemplateStore& store, const TemplateRequest& request) {
  std::string text;
  std::string where = request.file;
  if (request.file.empty()) {
    // Takes a logon of its own; Fits logs on again to compare the text with the store.
    text = StoredTemplate(store, request.item_id);
    where = "the template of item " + std::to_string(request.item_id);
  } else {
    text = ReadFile(request.file);
  }
  // The problems are the answer check was asked for, so they go to standard output, where import
  // sends them to stderr.
  if (!Fits(store, request, text, where, stdout)) return kFailed;
  std::printf("template of item %d fits %s\n", request.item_id, store.Name().c_str());
  return kSuccess;
}

int ItemId(const std::string& text) {
  if (!IsNumberArgument(text)) throw UsageError("not an item id: " + text);
  return std::stoi(text);
}

// The words after the options: VERB [STORE_DIR] ITEM_ID [FILE].
TemplateRequest Request(const std::vector<std::string>& words, const std::string& dsn) {
  if (words.empty())
    throw UsageError("a verb is needed: export, import, check, new, preview or fields");
  TemplateRequest request;
  request.verb = words[0];
  request.dsn = dsn;
  // RunTemplateCommand recognises the author's verbs as the first argument only; one that stands
  // behind an option arrives here and is refused.
  if (request.verb != "export" && request.verb != "import" && request.verb != "check")
    throw UsageError("unknown verb '" + request.verb +
                     "': export, import, check, new, preview or fields");
  const bool file_required = request.verb != "check";
  // Without --dsn the store folder takes a word of its own. Then export and import need exactly 4
  // words (verb, STORE_DIR, ITEM_ID, FILE) and check 3 or 4; with --dsn each number is one lower.
  const size_t store_words = dsn.empty() ? 1 : 0;
  const size_t least = 2 + store_words + (file_required ? 1 : 0);
  const size_t most = 3 + store_words;
  if (words.size() < least || words.size() > most) {
    throw UsageError(request.verb + " needs " + (dsn.empty() ? "STORE" : "--dsn NAME") +
                     " ITEM_ID " + (file_required ? "FILE" : "[FILE]"));
  }
  // The count above guarantees the folder and the item id, so only the optional FILE is tested
  // for. The item id is word 1 with --dsn and word 2 without.
  size_t next = 1;
  if (dsn.empty()) request.store_folder = words[next++];
  request.item_id = ItemId(words[next++]);
  if (next < words.size()) request.file = words[next];
  return request;
}

StoreAccount Account(const std::optional<std::string>& user, bool password_from_stdin) {
  StoreAccount account;
  sys::LibrarySettings settings = sys::ReadLibrarySettings(*sys::CreateRegistry());
  // Name and password are replaced independently: --user without --password-stdin goes with the
  // password from the settings.
  account.user = user ? *user : settings.report_user_name;
  account.password = std::move(settings.report_password);
  if (password_from_stdin) {
    std::optional<sys::SecretText> line = sys::ReadSecretLine(stdin);
    // Going on here would leave no line to take, and the settings' password is the one the caller
    // meant to replace.
    if (!line) throw UsageError("--password-stdin: standard input held no line");
    account.password = std::move(*line);
  }
  return account;
}

}  // namespace

std::string StoredTemplate(TemplateStore& store, int item_id) {
  Tdm_DLLRapor module;
  store.LogOn(module);
  std::string text = OpenItem(module, item_id);
  module.euOracleSession.LogOff();
  return text;
}

std::vector<std::string> ImportProblems(TemplateStore& store, int item_id, const std::string& text,
                                        const std::string& where, const std::string& member) {
  // Parsed before the logon, so a broken template is reported without one.
  const engine::Template report_template = LoadNamed(text, where);
  Tdm_DLLRapor module;
  store.LogOn(module);
  // Called for the row it leaves open; the stored template it returns is not needed, since text is
  // what is being compared.
  OpenItem(module, item_id);
  std::vector<std::string> problems = Problems(module, item_id, report_template, member);
  module.euOracleSession.LogOff();
  return problems;
}

int RunTemplateCommand(const Arguments& arguments) {
  // The author's subcommands parse their own options (template_authoring.h).
  if (!arguments.empty()) {
    const Arguments rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "new") return RunTemplateNew(rest);
    if (arguments[0] == "fields") return RunTemplateFields(rest);
    if (arguments[0] == "preview") return RunTemplatePreview(rest);
  }
  auto app = NewCommandLine("template");
  std::vector<std::string> words;
  std::string dsn;
  std::string user;
  bool password_from_stdin = false;
  // Takes --member and --force from the parser. Request builds a fresh TemplateRequest from the
  // words, so both values are copied over below, and a new option kept here needs the same copy.
  TemplateRequest options;
  app->add_option("words", words);
  app->add_option("--dsn", dsn);
  CLI::Option* user_option = app->add_option("--user", user);
  app->add_flag("--password-stdin", password_from_stdin);
  app->add_option("--member", options.member);
  app->add_flag("--force", options.force);
  if (const auto answered = ParseOrAnswer(*app, arguments, "template", kHelp)) return *answered;
  TemplateRequest request;
  std::unique_ptr<TemplateStore> store;
  // What the words alone can decide is settled before a store is opened.
  try {
    request = Request(words, dsn);
    request.member = options.member;
    request.force = options.force;
    if (request.force && request.verb != "import") throw UsageError("--force is for import");
  } catch (const UsageError& error) {
    return UsageFailure("template", error.what());
  }
  try {
    // Account is evaluated for a data source only, so with a store folder standard input is not
    // read. The option's count tells a --user that was not given from one given as empty text.
    store = dsn.empty() ? OpenStoreFolder(request.store_folder)
                        : OpenDataSource(
                              dsn, Account(user_option->count() ? std::optional<std::string>(user)
                                                                : std::nullopt,
                                           password_from_stdin));
    if (request.verb == "export") return Export(*store, request);
    if (request.verb == "import") return Import(*store, request);
    // Request lets three verbs through, so check is what remains.
    return Check(*store, request);
  } catch (const UsageError& error) {
    // Account still raises this one, when --password-stdin finds no line.
    return UsageFailure("template", error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template: %s\n", engine::ErrorText(error).c_str());
    return kFailed;
  }
}

}  // namespace kavrelin::tools
