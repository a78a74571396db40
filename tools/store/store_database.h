// StoreDatabase: one schema file of a SQLite report store, opened with the
// sqlite3 library for the administration tools (the library itself reads
// the store only through ODBC, read-only).
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace kavrelin::tools {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StoreDatabase {
 public:
  // Opens (create: creates) the file; throws StoreError.
  StoreDatabase(const std::string& path, bool create);
  ~StoreDatabase();
  StoreDatabase(const StoreDatabase&) = delete;
  StoreDatabase& operator=(const StoreDatabase&) = delete;

  // Runs a script of statements; throws StoreError with SQLite's message.
  void Execute(const std::string& script);
  // The TEMPLATE of rb_item row item_id; throws when there is no such row.
  std::string ReadTemplate(int item_id);
  // Stores the template and its size in row item_id; throws when there is
  // no such row.
  void WriteTemplate(int item_id, const std::string& text);
  // Adds member's logo (a picture file's bytes) to kurumlogo (schema adr).
  void WriteMemberLogo(int member, const std::string& file);
  // Adds a shared picture (a file's bytes) to rb_resim (schema rapor).
  void WriteStoredImage(const std::string& key, const std::string& file,
                        const std::string& description);

 private:
  sqlite3* database_ = nullptr;
  std::string path_;
};

// The whole content of a file; throws StoreError.
std::string ReadWholeFile(const std::string& path);

}  // namespace kavrelin::tools
