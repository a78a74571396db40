// Configuration and logon of the data module: the server name from the
// registry, the report account from the library's settings, the logon, and
// the two store-wide definitions.
#include <chrono>
#include <exception>
#include <utility>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/sys/secret.h"
#include "platform/ui/toolkit.h"

namespace kavrelin {
namespace {

constexpr const char* kKeyPath = "\\SOFTWARE\\VELMORA\\APP";
constexpr const char* kServerNameValue = "ServerName";

// What the diagnostic log says of a server name that cannot be read: where
// it was looked for (key, value, and the registry or the file that stands
// in for it).
std::string ServerNameFailure(const sys::Registry* registry) {
  return std::string("the server name could not be read (HKEY_LOCAL_MACHINE") + kKeyPath +
         ", value " + kServerNameValue + ", in " +
         (registry ? registry->Source() : "the registry") + ")";
}

}  // namespace

// The log file is named before anything else is read, so that a registry
// failure reaches it too. It is read alone: settings that cannot be used (a
// password that does not decrypt) fail the logon later, in Connect1, whose
// diagnostic then reaches the file.
void Tdm_DLLRapor::ConfigureDiagnosticLog() {
  try {
    if (!registry_) registry_ = sys::CreateRegistry();
    const std::string log_file = sys::ReadLogFileSetting(*registry_);
    if (!log_file.empty()) sys::SetDiagnosticFile(log_file);
  } catch (const std::exception& error) {
    sys::Diagnostic(std::string("the log file setting could not be read: ") + error.what());
  }
}

int Tdm_DLLRapor::Connectrpr() {
  ConfigureDiagnosticLog();
  // A server name that cannot be read would otherwise leave the export as
  // an exception; the host gets 0, no message and no logon attempt.
  try {
    RegOku();
    return Connect1();
  } catch (const std::exception& error) {
    sys::Diagnostic(ServerNameFailure(registry_.get()) + ": " + error.what());
  } catch (...) {
    sys::Diagnostic(ServerNameFailure(registry_.get()));
  }
  return 0;
}

sys::RegistryValue Tdm_DLLRapor::GetRegistryData(sys::RegistryRoot root_key,
                                                 const std::string& key_path,
                                                 const std::string& value_name) {
  if (!registry_) registry_ = sys::CreateRegistry();
  return registry_->GetRegistryData(root_key, key_path, value_name);
}

void Tdm_DLLRapor::RegOku() {
  ServerName.clear();
  try {
    ServerName =
        GetRegistryData(sys::RegistryRoot::LocalMachine, kKeyPath, kServerNameValue).ToText();
  } catch (const std::exception&) {
    // One silent retry, as the configuration read has always made.
    ServerName =
        GetRegistryData(sys::RegistryRoot::LocalMachine, kKeyPath, kServerNameValue).ToText();
  }
}

int Tdm_DLLRapor::Connect1() {
  RegOku();
  std::string failure;
  try {
    LogOnAndReadDefinitions();
    return 1;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown error";
  }
  // The user sees the fixed message only; the real cause is for the
  // administrator. Neither the settings nor the driver put the password
  // into an error text.
  sys::Diagnostic("logon to '" + ServerName + "' failed: " + failure);
  try {
    euOracleSession.LogOff();
  } catch (const std::exception& logoff_error) {
    sys::Diagnostic(std::string("logoff after a failed logon failed: ") + logoff_error.what());
  } catch (...) {
    sys::Diagnostic("logoff after a failed logon failed");
  }
  ui::ShowMessage("Bağlantı Hatası");
  return 0;
}

// The guarded part of Connect1: the report account, the logon (whose
// after-logon handler opens the store's datasets) and the two definitions.
void Tdm_DLLRapor::LogOnAndReadDefinitions() {
  if (!registry_) registry_ = sys::CreateRegistry();
  sys::LibrarySettings settings = sys::ReadLibrarySettings(*registry_);
  euOracleSession.SetLogonUsername(settings.report_user_name);
  // Moved, not copied: the session wipes it once the logon call returns.
  euOracleSession.SetLogonPassword(std::move(settings.report_password));
  euOracleSession.SetLogonDatabase(ServerName);
  euOracleSession.SetQueryTimeLimit(std::chrono::seconds(settings.query_timeout_seconds));

  // The logon's own reads are a run of their own: the on-demand datasets it
  // opens stop fetching when it ends, so the session holds nothing at the
  // server until the first report.
  const oracle::SessionRun run(euOracleSession);
  euOracleSession.LogOn();
  ReadDefinitions();
  if (DebugMode == "1") ui::ShowMessage("Bağlantı Sağlandı.Db İsmi " + ServerName);
}

void Tdm_DLLRapor::ReadDefinitions() {
  DebugMode = tanimgetir("DEBUG_MODE");
  AdresParametre = tanimgetir("ADRES_PARAMETRE");
}

std::string Tdm_DLLRapor::tanimgetir(const std::string& tanim_id) {
  ora_tanimlar.Close();
  ora_tanimlar.SetVariable(0, tanim_id);
  ora_tanimlar.Open();
  if (ora_tanimlar.Eof()) return {};
  return ora_tanimlar.FieldByName("TANIMDEGERI").AsString();
}

void Tdm_DLLRapor::Oraac() {
  OraFolder.Open();
  Ora_SqlListesi.Open();
  template_.Open();
}

void Tdm_DLLRapor::euOracleSessionAfterLogOn(oracle::OracleSession& /*sender*/) { Oraac(); }

}  // namespace kavrelin
