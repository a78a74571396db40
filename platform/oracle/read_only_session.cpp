/*
 * Gives each dialect its way of keeping a session read-only, and verifies that a PostgreSQL
 * session still reads texts as the lexer does. For that check one list of names and expected
 * values drives both halves: the query asks for the settings in list order, and the returned row
 * is compared column by column against the same list. Dialects with an empty list pass without a
 * round trip to the server.
 */
#include "platform/oracle/read_only_session.h"

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {

ReadOnlySetup ReadOnlySessionSetup(Dialect dialect) {
  ReadOnlySetup setup;
  switch (dialect) {
    case Dialect::PostgreSQL:
      setup.session_statements = {"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"};
      setup.autocommit_off = true;
      break;
    case Dialect::Oracle:
      setup.autocommit_off = true;
      setup.transaction_statements = {"SET TRANSACTION READ ONLY"};
      break;
    case Dialect::Other:
      // An unknown server: at least nothing is ever committed.
      setup.autocommit_off = true;
      break;
    case Dialect::SQLite:
      break;
  }
  return setup;
}

std::vector<ReadingSetting> ReadingSettings(Dialect dialect) {
  if (dialect != Dialect::PostgreSQL) return {};
  // psqlODBC's Unicode driver talks UTF-8, and the lexer reads plain
  // strings without backslash escapes.
  return {{"standard_conforming_strings", "on"}, {"client_encoding", "UTF8"}};
}

std::string ReadingSettingsQuery(const std::vector<ReadingSetting>& settings) {
  std::string query = "SELECT ";
  for (size_t index = 0; index < settings.size(); ++index) {
    if (index > 0) query += ", ";
    // The name goes between the quotes unescaped, so it must hold no quote itself. The pg_catalog
    // prefix keeps a changed search_path from leading the call to another function.
    query += "pg_catalog.current_setting('";
    query += settings[index].name;
    query += "')";
  }
  return query;
}

void CheckReadingValues(const std::vector<ReadingSetting>& settings,
                        const std::vector<std::vector<std::string>>& rows) {
  for (size_t index = 0; index < settings.size(); ++index) {
    const std::string value =
        rows.size() == 1 && rows[0].size() == settings.size() ? rows[0][index] : "";
    if (value != settings[index].value) {
      throw OracleError(std::string("The session's setting ") + settings[index].name +
                        " was changed to '" + value + "' (it must be " + settings[index].value +
                        "); no query runs until the report ends");
    }
  }
}

void CheckReadingSettings(OdbcConnection& connection, Dialect dialect) {
  const std::vector<ReadingSetting> settings = ReadingSettings(dialect);
  // Needed because an empty list would build a SELECT without columns.
  if (settings.empty()) return;
  CheckReadingValues(settings, connection.Run(ReadingSettingsQuery(settings)));
}

}  // namespace kavrelin::oracle
