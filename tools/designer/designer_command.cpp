// kavrelin designer: logs on as the report tools do, opens the template
// (a file, new or not, or an item's stored one), and serves the designer
// on the loopback address until interrupted, printing its address.
#include "tools/designer/designer_command.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/report/template_error.h"
#include "platform/sys/registry.h"
#include "platform/sys/secret.h"
#include "tools/command/command_line.h"
#include "tools/command/exit_codes.h"
#include "tools/designer/designer_document.h"
#include "tools/designer/designer_platform.h"
#include "tools/designer/designer_server.h"
#include "tools/template/template_session.h"
#include "tools/template/template_store.h"

namespace kavrelin::tools {
namespace {

// Goes to the command-line helpers, which take the command's name along with the reason or the
// help text.
constexpr const char* kCommand = "designer";
constexpr int kHighestPort = 65535;

constexpr const char* kHelp =
    R"(usage: kavrelin designer [FILE | --item ID] [--dsn NAME] [--member N] [--sql ID]
                         [--port P] [--open]

Serves the report designer on 127.0.0.1 and prints its address (with a
random token; --open starts the system's browser on it). The page shows the
report as it prints for member N (default 0), laid out by the library's own
engine, with every band and component outlined; each edit is checked by the
template loader and against what the store gives a run, and each fault is
shown at its component. FILE is the template to edit (a new one when it does
not exist yet); it is saved in the template tools' JSON form. With --item and
no FILE the item's stored template is edited. "Import into the store" checks
the template as "kavrelin template import" does and stores it in the item.

  --dsn NAME  the store: an ODBC data source (default: the registry's
              ServerName), logged on with the report account settings
  --sql ID    the stored query whose rows the report shows (default: the
              item's own SQLID)
  --port P    the port to listen on (default: one the system picks)
  --open      open the address in the system's browser
)";

struct DesignerOptions {
  DesignerSource source;
  std::string dsn;
  int port = 0;
  bool open = false;
};

// Returns the exit code for a wrong command line, which Parse hands on through result.
int Usage(const std::string& reason) { return UsageFailure(kCommand, reason); }

// Returns the options, or nullopt when the command is already over; result then holds the exit
// code. The returns below use the comma operator: result is assigned first, then nullopt is
// returned.
std::optional<DesignerOptions> Parse(const Arguments& arguments, int& result) {
  DesignerOptions options;
  std::string item;
  std::string port;
  // Set before the options are bound, so it stands when --member is not given.
  options.source.run.member = "0";
  auto app = NewCommandLine(kCommand);
  app->add_option("file", options.source.file);
  app->add_option("--item", item);
  app->add_option("--dsn", options.dsn);
  app->add_option("--member", options.source.run.member);
  app->add_option("--sql", options.source.run.sql_id);
  app->add_option("--port", port);
  app->add_flag("--open", options.open);
  // An answer here means the parser has dealt with the command line itself, and its code ends the
  // command.
  if (const std::optional<int> answered = ParseOrAnswer(*app, arguments, kCommand, kHelp))
    return result = *answered, std::nullopt;
  if (!IsNumberArgument(options.source.run.member))
    return result = Usage("--member needs a member number"), std::nullopt;
  if (!options.source.run.sql_id.empty() && !IsNumberArgument(options.source.run.sql_id))
    return result = Usage("--sql needs a number"), std::nullopt;
  // item and port are taken as text, so that empty means "not given" and the digits are checked
  // before std::stoi sees them.
  if (!item.empty()) {
    if (!IsNumberArgument(item)) return result = Usage("--item needs a number"), std::nullopt;
    options.source.run.item_id = std::stoi(item);
  }
  if (!port.empty()) {
    // The number check comes first, as std::stoi throws on text without digits. 0 and 65536 are
    // both refused; leaving --port out keeps port at 0, which leaves the choice to the system.
    if (!IsNumberArgument(port) || std::stoi(port) < 1 || std::stoi(port) > kHighestPort)
      return result = Usage("--port needs a port number (1 to 65535)"), std::nullopt;
    options.port = std::stoi(port);
  }
  // FILE and --item may be given together: the file is then the one edited, and the item serves as
  // query source and import target.
  if (options.source.file.empty() && item.empty())
    return result = Usage("give a template FILE or --item ID"), std::nullopt;
  // FILE alone passes the check above but names no query, so it needs --sql as well; with --item
  // the item's own query is the default.
  if (options.source.run.sql_id.empty() && item.empty())
    return result = Usage("which stored query: give --sql ID or --item ID"), std::nullopt;
  return options;
}

// The store a report run reads, for the session and for the import: the
// data source named, else the registry's server name, with the report
// account settings.
std::unique_ptr<TemplateStore> OpenStore(Tdm_DLLRapor& module, const std::string& dsn) {
  // Read for both ways of logging on: the account comes from the settings even when --dsn names
  // the source.
  sys::LibrarySettings settings = sys::ReadLibrarySettings(*sys::CreateRegistry());
  StoreAccount account;
  account.user = settings.report_user_name;
  account.password = std::move(settings.report_password);
  if (dsn.empty()) {
    // Must come before the next line, which takes the server name from the module.
    LogOnAsLibrary(module);
    return OpenDataSource(module.ServerName, std::move(account));
  }
  std::unique_ptr<TemplateStore> store = OpenDataSource(dsn, std::move(account));
  // The module logs on through the store before its definitions are read, since reading them needs
  // the session.
  store->LogOn(module);
  module.ReadDefinitions();
  return store;
}

}  // namespace

int RunDesignerCommand(const Arguments& arguments) {
  int result = kSuccess;
  std::optional<DesignerOptions> options = Parse(arguments, result);
  if (!options) return result;
  // Declared before the document, which keeps a reference to it, so it is destroyed after the
  // document.
  Tdm_DLLRapor module;
  std::unique_ptr<TemplateStore> store;
  // Logging on has a try block of its own so that its failure gives kLogonFailed, while later
  // failures give kFailed.
  try {
    store = OpenStore(module, options->dsn);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin designer: %s\n", engine::ErrorText(error).c_str());
    return kLogonFailed;
  }
  try {
    // Takes over the store, reads the template and probes the member's data. A file that is not
    // template JSON throws here, before an address is printed.
    DesignerDocument document(module, std::move(store), options->source);
    DesignerServer server(document, options->port);
    std::printf("kavrelin designer: %s\n", server.Address().c_str());
    // Standard output is buffered when it goes to a pipe; without the flush a calling program
    // would not see the address while Serve runs.
    std::fflush(stdout);
    // A browser that does not start is no failure: the address has been printed and the server
    // still runs.
    if (options->open && !OpenBrowser(server.Address()))
      std::fprintf(stderr, "kavrelin designer: no browser could be started; open the address\n");
    server.Serve();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin designer: %s\n", engine::ErrorText(error).c_str());
    return kFailed;
  }
  return kSuccess;
}

}  // namespace kavrelin::tools
