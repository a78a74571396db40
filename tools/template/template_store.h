// Where "kavrelin template" finds rb_item: a SQLite store folder (the Linux
// build; template_store_posix.cpp) or any ODBC data source, the library's
// own path to Oracle, PostgreSQL or SQLite (template_store.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/secret_buffer.h"

namespace kavrelin {
class Tdm_DLLRapor;
}

namespace kavrelin::tools {

// The account a data source is reached with.
struct StoreAccount {
  std::string user;
  sys::SecretText password;
};

class TemplateStore {
 public:
  virtual ~TemplateStore() = default;
  // Logs module on to the store as a report run would (throws the
  // session's error). The store must outlive the logon.
  virtual void LogOn(Tdm_DLLRapor& module) = 0;
  // Writes text as the TEMPLATE of row item_id (and its ITEM_SIZE); throws
  // std::runtime_error when there is no such row or the write fails.
  virtual void WriteTemplate(int item_id, const std::string& text) = 0;
  // Where the store is, for messages.
  virtual std::string Name() const = 0;
};

// The store's TEMPLATE column is text (CLOB), read by the library as text:
// a template stored there must be JSON, UTF-8 without a NUL. Throws
// std::runtime_error for one that is not (the binary form, whose length
// field holds zero bytes, was cut at the first of them and read back
// broken). Both stores call it before they write.
void CheckTextTemplate(const std::string& bytes);

// A SQLite store folder (one .db per schema). Throws std::runtime_error
// where the build cannot open one (Windows: use a data source).
std::unique_ptr<TemplateStore> OpenStoreFolder(const std::string& folder);

// Gives module's session the library's query time limit (QueryTimeout),
// as a report run's logon does: the template tools run the same stored
// queries, and a check or the designer must not outlast the limit the
// administrator set. Throws std::runtime_error on a bad setting.
void UseLibraryQueryTimeLimit(Tdm_DLLRapor& module);

// An ODBC data source, logged on with account.
std::unique_ptr<TemplateStore> OpenDataSource(const std::string& dsn, StoreAccount account);

// The template stored in item_id (empty when it holds none), through a
// session of its own. Throws std::runtime_error when there is no such item.
std::string StoredTemplate(TemplateStore& store, int item_id);

// What "template import" checks before it stores text in item_id: the
// template's format (the loader's place and reason, named after where), and
// its fit to what the store gives the item's report run for member, through
// a session of its own (template_command.cpp). Empty when it fits.
std::vector<std::string> ImportProblems(TemplateStore& store, int item_id, const std::string& text,
                                        const std::string& where, const std::string& member);

}  // namespace kavrelin::tools
