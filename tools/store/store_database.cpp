/*
 * Reads and writes the demo store's SQLite files and reports SQLite failures as StoreError. A
 * StoreDatabase holds one connection from constructor to destructor. Execute runs whole scripts,
 * while the read and write methods each prepare a Statement, bind its values, step it once and let
 * its destructor finalise it, also when they throw. Because those statements are local to their
 * methods, none is left open when the connection closes.
 */
#include "tools/store/store_database.h"

#include <stdexcept>

#include "platform/sys/file_text.h"

namespace kavrelin::tools {
namespace {

// Finalises a statement on every path.
class Statement {
 public:
  // When preparing fails, SQLite leaves the statement null, so the throw leaks nothing although
  // the destructor does not run.
  Statement(sqlite3* database, const char* sql) {
    if (sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      throw StoreError(sqlite3_errmsg(database));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* Get() { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

StoreDatabase::StoreDatabase(const std::string& path, bool create) : path_(path) {
  // Without create, a missing file is an error; SQLite does not make an empty database in its
  // place.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &database_, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the error text and has to be
    // closed. The text is copied first because closing frees it; the handle is null only when
    // SQLite could not allocate it.
    const std::string message = database_ ? sqlite3_errmsg(database_) : "out of memory";
    sqlite3_close(database_);
    database_ = nullptr;
    throw StoreError(path + ": " + message);
  }
}

StoreDatabase::~StoreDatabase() { sqlite3_close(database_); }

// Runs the statements of the script in order and stops at the first that fails. Those before it
// stay in effect unless the script opened a transaction.
void StoreDatabase::Execute(const std::string& script) {
  char* message = nullptr;
  if (sqlite3_exec(database_, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : "unknown error";
    // SQLite allocated the message, so it is freed with sqlite3_free, after the copy and before
    // the throw.
    sqlite3_free(message);
    throw StoreError(path_ + ": " + text);
  }
}

std::string StoreDatabase::ReadTemplate(int item_id) {
  Statement statement(database_, "SELECT TEMPLATE FROM rb_item WHERE ITEM_ID = ?");
  // Parameters are numbered from 1, result columns from 0.
  sqlite3_bind_int(statement.Get(), 1, item_id);
  if (sqlite3_step(statement.Get()) != SQLITE_ROW) {
    throw StoreError("rb_item has no item " + std::to_string(item_id));
  }
  // The pointer belongs to the statement and is good only until it is finalised, so the bytes are
  // copied into the returned string. It is null for a NULL or zero-length value, and both give an
  // empty string.
  const auto* text = static_cast<const char*>(sqlite3_column_blob(statement.Get(), 0));
  const int size = sqlite3_column_bytes(statement.Get(), 0);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

void StoreDatabase::WriteTemplate(int item_id, const std::string& text) {
  Statement statement(database_,
                      "UPDATE rb_item SET TEMPLATE = ?, ITEM_SIZE = ? WHERE ITEM_ID = ?");
  sqlite3_bind_text(statement.Get(), 1, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
  // ITEM_SIZE is the length in bytes, not characters: a letter that takes two bytes in UTF-8
  // counts as 2.
  sqlite3_bind_int(statement.Get(), 2, static_cast<int>(text.size()));
  sqlite3_bind_int(statement.Get(), 3, item_id);
  if (sqlite3_step(statement.Get()) != SQLITE_DONE) throw StoreError(sqlite3_errmsg(database_));
  // An UPDATE that matches no row still ends with SQLITE_DONE, so only the change count shows that
  // the item does not exist. This method never inserts one.
  if (sqlite3_changes(database_) != 1)
    throw StoreError("rb_item has no item " + std::to_string(item_id));
}

void StoreDatabase::WriteMemberLogo(int member, const std::string& file) {
  Statement statement(database_, "INSERT INTO kurumlogo (KURUMNO, LOGO) VALUES (?, ?)");
  sqlite3_bind_int(statement.Get(), 1, member);
  // Bound as a blob with an explicit length, so zero bytes inside the picture are kept.
  sqlite3_bind_blob(statement.Get(), 2, file.data(), static_cast<int>(file.size()),
                    SQLITE_TRANSIENT);
  if (sqlite3_step(statement.Get()) != SQLITE_DONE) throw StoreError(sqlite3_errmsg(database_));
}

void StoreDatabase::WriteStoredImage(const std::string& key, const std::string& file,
                                     const std::string& description) {
  // The key and description are bound as text and the picture as a blob, in the order of the
  // column list; the numbers below must follow any change to that list.
  Statement statement(database_,
                      "INSERT INTO rb_resim (RESIMKODU, RESIM, ACIKLAMA) VALUES (?, ?, ?)");
  sqlite3_bind_text(statement.Get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(statement.Get(), 2, file.data(), static_cast<int>(file.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_text(statement.Get(), 3, description.data(), static_cast<int>(description.size()),
                    SQLITE_TRANSIENT);
  if (sqlite3_step(statement.Get()) != SQLITE_DONE) throw StoreError(sqlite3_errmsg(database_));
}

std::string ReadWholeFile(const std::string& path) {
  try {
    return sys::ReadFileText(path);
  } catch (const std::runtime_error& error) {
    // Turns a read error into StoreError, the type the database methods throw, and keeps its text.
    throw StoreError(error.what());
  }
}

}  // namespace kavrelin::tools
