#include "platform/oracle/postgres_store_guard.h"

#include <algorithm>
#include <iterator>

#include "platform/oracle/odbc_statement.h"
#include "platform/oracle/oracle_error.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

// Functions of PostgreSQL and its usual extensions that change the session
// or the server, wait, hold or reach beyond the query: by name, and by the
// start of the names of a family.
constexpr const char* kNames[] = {"set_config",
                                  "pg_terminate_backend",
                                  "pg_cancel_backend",
                                  "pg_notify",
                                  "pg_reload_conf",
                                  "pg_rotate_logfile",
                                  "pg_switch_wal",
                                  "pg_create_restore_point",
                                  "pg_promote",
                                  "pg_export_snapshot",
                                  "pg_logical_emit_message",
                                  "pg_log_backend_memory_contexts",
                                  "pg_import_system_collations",
                                  "nextval",
                                  "setval",
                                  "loread",
                                  "lowrite",
                                  "ts_stat",
                                  "ts_rewrite",
                                  "txid_current",
                                  "pg_current_xact_id",
                                  "pg_stat_file"};
constexpr const char* kPrefixes[] = {"pg_advisory_",
                                     "pg_try_advisory_",
                                     "pg_sleep",
                                     "lo_",
                                     "dblink",
                                     "query_to_xml",
                                     "cursor_to_xml",
                                     "pg_stat_reset",
                                     "pg_backup_",
                                     "pg_replication_",
                                     "pg_read_",
                                     "pg_ls_",
                                     "pg_file_",
                                     "pg_wal_replay_",
                                     "pg_drop_replication_slot",
                                     "pg_create_logical_replication_slot",
                                     "pg_create_physical_replication_slot"};

bool IsBlank(const Token& token) {
  return token.kind == TokenKind::Space || token.kind == TokenKind::Comment;
}

// The name a word or quoted name stands for: quoted names without their
// quotes (a doubled quote kept: no refused name holds one), in lower case
// either way, so that "SET_CONFIG" is refused with set_config.
std::string NameOf(const Token& token) {
  if (token.kind != TokenKind::QuotedName) return sys::LowerAscii(token.text);
  const size_t open = token.text.find('"');
  return sys::LowerAscii(token.text.substr(open + 1, token.text.size() - open - 2));
}

bool IsUnicodeName(const Token& token) {
  return token.kind == TokenKind::QuotedName && token.text.size() > 2 &&
         (token.text[0] == 'U' || token.text[0] == 'u') && token.text[1] == '&';
}

// Whether the token after `index` (blanks and comments skipped, and a
// UESCAPE clause after a Unicode name) opens an argument list.
bool CalledAt(const std::vector<Token>& tokens, size_t index) {
  size_t next = index + 1;
  const auto skip = [&] {
    while (next < tokens.size() && IsBlank(tokens[next])) ++next;
  };
  skip();
  if (next < tokens.size() && IsUnicodeName(tokens[index]) && IsKeyword(tokens[next], "UESCAPE")) {
    ++next;
    skip();
    if (next < tokens.size() && tokens[next].kind == TokenKind::String) ++next;
    skip();
  }
  return next < tokens.size() && tokens[next].kind == TokenKind::Symbol && tokens[next].text == "(";
}

}  // namespace

bool HasEffectsBeyondTheQuery(std::string_view name) {
  if (std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames)) return true;
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes), [name](std::string_view prefix) {
    return name.substr(0, prefix.size()) == prefix;
  });
}

void CheckPostgresStoreText(const std::vector<Token>& tokens) {
  for (size_t index = 0; index < tokens.size(); ++index) {
    const Token& token = tokens[index];
    if (token.kind != TokenKind::Word && token.kind != TokenKind::QuotedName) continue;
    if (!CalledAt(tokens, index)) continue;
    if (IsUnicodeName(token)) {
      throw OracleError("The report store does not allow a function named with Unicode escapes (" +
                        token.text + ") in a query");
    }
    const std::string name = NameOf(token);
    if (HasEffectsBeyondTheQuery(name))
      throw OracleError("The report store does not allow the function " + name + " in a query");
  }
}

void CheckPostgresPlan(OdbcConnection& connection, const std::string& sql,
                       const std::function<void(OdbcStatement&)>& bind) {
  OdbcStatement explain(connection);
  explain.Prepare("EXPLAIN (VERBOSE, COSTS OFF) " + sql);
  bind(explain);
  explain.Execute();
  // One row per line; a constant that holds a line break spans two, so the
  // lines are read as one text.
  std::string plan;
  std::string line;
  while (explain.ColumnCount() > 0 && explain.Fetch()) {
    if (!explain.GetText(1, line)) line.clear();
    plan += line;
    plan += '\n';
  }
  explain.CloseCursor();
  std::vector<Token> tokens;
  try {
    tokens = Lex(plan, Dialect::PostgreSQL);
  } catch (const OracleError&) {
    throw OracleError("The report store cannot read the query's plan");
  }
  CheckPostgresStoreText(tokens);
}

}  // namespace kavrelin::oracle
