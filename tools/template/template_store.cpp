// The data source form of the template store: the data module logs on as
// the library does, and a template is written with one parameterised UPDATE
// on a connection of its own (the report session itself is read-only).
#include "tools/template/template_store.h"

#include <chrono>
#include <stdexcept>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/oracle/odbc_connection.h"
#include "platform/sys/registry.h"
#include "platform/sys/secret.h"
#include "platform/sys/utf8.h"

namespace kavrelin::tools {
namespace {

class DataSourceStore final : public TemplateStore {
 public:
  DataSourceStore(std::string dsn, StoreAccount account)
      : dsn_(std::move(dsn)), account_(std::move(account)) {}

  void LogOn(Tdm_DLLRapor& module) override {
    module.euOracleSession.SetLogonUsername(account_.user);
    // The session wipes what it is given once the logon call returns.
    module.euOracleSession.SetLogonPassword(sys::SecretText(account_.password.View()));
    module.euOracleSession.SetLogonDatabase(dsn_);
    UseLibraryQueryTimeLimit(module);
    try {
      module.euOracleSession.LogOn();
    } catch (const std::exception& error) {
      // The driver's text rarely names the data source.
      throw std::runtime_error("logon to the data source '" + dsn_ + "' as '" + account_.user +
                               "' failed: " + error.what());
    }
  }

  void WriteTemplate(int item_id, const std::string& text) override {
    CheckTextTemplate(text);
    // The one connection of ours that writes: the account's own rights
    // decide whether the import may change rb_item.
    auto connection = oracle::OdbcConnection::Connect(dsn_, account_.user, account_.password.View(),
                                                      oracle::OdbcConnection::Access::ReadWrite);
    // A SQLite data source's own file is the rapor schema; elsewhere the
    // table is named with its schema, as the library's datasets name it.
    const bool sqlite = connection->SessionDialect() == oracle::Dialect::SQLite;
    const std::string table = sqlite ? "rb_item" : "rapor.rb_item";
    const std::string id = std::to_string(item_id);
    if (connection
            ->Run("SELECT ITEM_ID FROM " + table + " WHERE ITEM_ID = CAST(? AS INTEGER)", {id})
            .empty()) {
      throw std::runtime_error("rb_item has no item " + id);
    }
    connection->Run("UPDATE " + table +
                        " SET TEMPLATE = ?, ITEM_SIZE = CAST(? AS INTEGER) WHERE ITEM_ID = CAST(? "
                        "AS INTEGER)",
                    {text, std::to_string(text.size()), id});
    if (connection->SessionDialect() == oracle::Dialect::Oracle) connection->Run("COMMIT");
  }

  std::string Name() const override { return "data source " + dsn_; }

 private:
  std::string dsn_;
  StoreAccount account_;
};

}  // namespace

void CheckTextTemplate(const std::string& bytes) {
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || bytes[first] != '{' || bytes.find('\0') != std::string::npos ||
      !sys::IsValidUtf8(bytes)) {
    throw std::runtime_error(
        "a binary template cannot be stored whole in rb_item.TEMPLATE, a text column (CLOB) that "
        "the library reads as text; import the template in its JSON form");
  }
}

void UseLibraryQueryTimeLimit(Tdm_DLLRapor& module) {
  const sys::LibrarySettings settings = sys::ReadLibrarySettings(*sys::CreateRegistry());
  module.euOracleSession.SetQueryTimeLimit(std::chrono::seconds(settings.query_timeout_seconds));
}

std::unique_ptr<TemplateStore> OpenDataSource(const std::string& dsn, StoreAccount account) {
  return std::make_unique<DataSourceStore>(dsn, std::move(account));
}

}  // namespace kavrelin::tools
