/*
 * Turns a failed ODBC result into an exception. CheckOdbc returns at once on success; otherwise
 * ReadDiagnostic collects the records of the given handle. The first record supplies the state and
 * native error, while the texts of later ones are appended.
 */
#include "platform/oracle/odbc_diagnostics.h"

#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

constexpr SQLSMALLINT kMaxRecords = 8;
constexpr SQLSMALLINT kMessageCapacity = 1024;

}  // namespace

Diagnostic ReadDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle) {
  Diagnostic diagnostic;
  if (handle == SQL_NULL_HANDLE) return diagnostic;
  for (SQLSMALLINT record = 1; record <= kMaxRecords; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[kMessageCapacity] = {};
    SQLSMALLINT length = 0;
    SQLRETURN result = SQLGetDiagRecW(handle_type, handle, record, state, &native, message,
                                      kMessageCapacity, &length);
    if (!Succeeded(result)) break;
    // The driver reports the full length even when it cut the text: for 1500, the 1023 characters
    // before the terminator are used.
    size_t used = length < kMessageCapacity ? static_cast<size_t>(length) : kMessageCapacity - 1;
    std::string text = FromWide(message, used);
    if (record == 1) {
      diagnostic.sql_state = FromWide(state, 5);
      diagnostic.native_error = static_cast<int>(native);
    } else {
      diagnostic.message += "\n";
    }
    diagnostic.message += text;
  }
  return diagnostic;
}

void CheckOdbc(SQLRETURN result, SQLSMALLINT handle_type, SQLHANDLE handle, const char* fallback) {
  if (Succeeded(result)) return;
  Diagnostic diagnostic = ReadDiagnostic(handle_type, handle);
  // A null handle or one without records leaves the message empty.
  if (diagnostic.message.empty()) throw OracleError(fallback);
  throw OracleError(diagnostic.message, diagnostic.native_error);
}

}  // namespace kavrelin::oracle
