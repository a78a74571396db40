#include "platform/oracle/odbc_connection.h"

#include <algorithm>
#include <cctype>

#include "platform/oracle/odbc_diagnostics.h"
#include "platform/oracle/odbc_locale.h"
#include "platform/oracle/odbc_statement.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/read_only_session.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

// A driver might echo what it was given; a password is never shown. Very
// short passwords are left alone so that ordinary words of a message stay
// readable; they cannot be told apart from the message's own text anyway.
constexpr size_t kShortestScrubbedPassword = 3;

std::string WithoutPassword(std::string message, std::string_view password) {
  if (password.size() < kShortestScrubbedPassword) return message;
  for (size_t at = message.find(password); at != std::string::npos;
       at = message.find(password, at)) {
    message.replace(at, password.size(), "***");
  }
  return message;
}

// SQLConnectW takes its lengths in characters, not bytes.
SQLSMALLINT WideLength(const WideText& text) { return static_cast<SQLSMALLINT>(text.size()); }

}  // namespace

// Matches a part of the name in either case, so "PostgreSQL" is found through "POSTGRES". A name
// that matches none of the three becomes Other.
Dialect DialectFromDbmsName(const std::string& dbms_name) {
  const std::string upper = sys::UpperAscii(dbms_name);
  if (upper.find("ORACLE") != std::string::npos) return Dialect::Oracle;
  if (upper.find("SQLITE") != std::string::npos) return Dialect::SQLite;
  if (upper.find("POSTGRES") != std::string::npos) return Dialect::PostgreSQL;
  return Dialect::Other;
}

std::unique_ptr<OdbcConnection> OdbcConnection::Connect(const std::string& dsn,
                                                        const std::string& user,
                                                        std::string_view password, Access access,
                                                        std::chrono::seconds time_limit) {
  UnicodeConversionScope conversion;
  std::unique_ptr<OdbcConnection> connection(new OdbcConnection());
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &connection->environment_))) {
    throw OracleError("Cannot allocate an ODBC environment");
  }
  SQLSetEnvAttr(connection->environment_, SQL_ATTR_ODBC_VERSION,
                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, connection->environment_, &connection->connection_),
            SQL_HANDLE_ENV, connection->environment_, "Cannot allocate an ODBC connection");
  WideText wide_dsn = ToWide(dsn);
  WideText wide_user = ToWide(user);
  SQLRETURN result = SQL_ERROR;
  {
    SecretWideText wide_password = ToSecretWide(password);
    // The driver takes a non-const pointer but only reads the text.
    result = SQLConnectW(connection->connection_, wide_dsn.data(), WideLength(wide_dsn),
                         wide_user.data(), WideLength(wide_user),
                         const_cast<SQLWCHAR*>(wide_password.Data()),
                         static_cast<SQLSMALLINT>(wide_password.Size()));
  }
  if (!Succeeded(result)) {
    Diagnostic diagnostic = ReadDiagnostic(SQL_HANDLE_DBC, connection->connection_);
    std::string message = diagnostic.message.empty()
                              ? "Cannot connect to the data source " + dsn
                              : WithoutPassword(diagnostic.message, password);
    throw OracleError(message, diagnostic.native_error);
  }
  connection->connected_ = true;
  connection->ReadDialect();
  connection->LimitQueries(time_limit);
  if (access == Access::ReadOnly) connection->MakeReadOnly();
  return connection;
}

OdbcConnection::~OdbcConnection() {
  watchdog_.reset();  // it may hold a statement of the connection
  if (connected_) SQLDisconnect(connection_);
  if (connection_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, connection_);
  if (environment_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

void OdbcConnection::ReadDialect() {
  SQLWCHAR name[256] = {};
  SQLSMALLINT length = 0;
  if (Succeeded(SQLGetInfoW(connection_, SQL_DBMS_NAME, name, sizeof(name), &length))) {
    // SQLGetInfoW counts in bytes: with a two-byte SQLWCHAR, 20 bytes are 10 characters. For a
    // name that did not fit it reports the full length, so the count is limited to the 255
    // characters the buffer can hold beside its terminator.
    size_t characters = static_cast<size_t>(length) / sizeof(SQLWCHAR);
    dbms_name_ = FromWide(name, std::min<size_t>(characters, 255));
  }
  dialect_ = DialectFromDbmsName(dbms_name_);
}

// The old access layer's Oracle sessions did not commit on their own, and a
// report session never writes: the server is told so, not only our checks.
void OdbcConnection::MakeReadOnly() {
  const ReadOnlySetup setup = ReadOnlySessionSetup(dialect_);
  for (const std::string& statement : setup.session_statements) Run(statement);
  if (setup.autocommit_off) {
    CheckOdbc(SQLSetConnectAttrW(
                  connection_, SQL_ATTR_AUTOCOMMIT,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0),
              SQL_HANDLE_DBC, connection_, "Auto-commit cannot be turned off");
  }
}

// PostgreSQL keeps the limit itself and stops the backend's work, even when
// the client is gone; the statement runs while auto-commit is still on (a
// new connection's state), so it is the session's setting and a rollback
// does not undo it. Oracle's driver honours SQL_ATTR_QUERY_TIMEOUT (set on
// each statement). Both bound one statement, and a stream of rows read
// through a cursor is many (psqlODBC's "fetch 100" each), so the watchdog,
// which counts an execution's whole time in the driver, stands beside them;
// it is the only limit where the driver ignores the attribute (SQLite).
//
// A host that dies in the middle of a query must not leave its backend
// working until the limit: PostgreSQL 14 and later look at the client's
// socket every few seconds while a query runs, when asked to
// (client_connection_check_interval); older servers lack the setting, so it
// is set only where the server has it.
void OdbcConnection::LimitQueries(std::chrono::seconds time_limit) {
  time_limit_ = time_limit;
  if (dialect_ == Dialect::PostgreSQL) {
    Run("SELECT pg_catalog.set_config('client_connection_check_interval', '2s', false) "
        "WHERE pg_catalog.current_setting('server_version_num')::integer >= 140000");
  }
  if (time_limit.count() <= 0) return;
  if (dialect_ == Dialect::PostgreSQL) {
    Run("SET statement_timeout = " + std::to_string(time_limit.count() * 1000));
  }
  // The SQLite driver a Windows build reaches may be the POSIX one (Wine's
  // bridge), and its Windows build interrupts through any statement too.
  watchdog_ = std::make_unique<QueryWatchdog>(
      connection_, dialect_ == Dialect::SQLite ? QueryWatchdog::Cancel::AnIdleStatement
                                               : QueryWatchdog::Cancel::TheRunningStatement);
}

void OdbcConnection::BeginReadOnlyTransaction() {
  for (const std::string& statement : ReadOnlySessionSetup(dialect_).transaction_statements) {
    Run(statement);
  }
}

void OdbcConnection::Commit() {
  CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), SQL_HANDLE_DBC, connection_,
            "The transaction cannot be committed");
}

// The result is ignored and nothing is thrown. The transaction statements are not run again here.
void OdbcConnection::Rollback() noexcept {
  if (connected_) SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
}

std::vector<std::vector<std::string>> OdbcConnection::Run(
    const std::string& sql, const std::vector<std::optional<std::string>>& parameters) {
  OdbcStatement statement(*this);
  statement.Prepare(sql);
  for (size_t index = 0; index < parameters.size(); ++index) {
    // ODBC numbers parameters from 1, so the entry at index 0 is bound to marker 1.
    statement.BindText(static_cast<int>(index) + 1, parameters[index], 0);
  }
  statement.Execute();
  std::vector<std::vector<std::string>> rows;
  const int columns = statement.ColumnCount();
  std::string value;
  // A statement without result columns has no cursor to fetch from, so the column count is tested
  // first and the result is empty.
  while (columns > 0 && statement.Fetch()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int column = 1; column <= columns; ++column) {
      // value is reused from column to column; clearing it keeps the previous column's text out of
      // one that gives none. Callers therefore cannot tell null from empty.
      if (!statement.GetText(column, value)) value.clear();
      row.push_back(value);
    }
  }
  return rows;
}

}  // namespace kavrelin::oracle
