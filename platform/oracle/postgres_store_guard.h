// The store's rule on PostgreSQL for the functions a query calls: none that
// acts beyond the query (set_config changes the session for every later
// report, pg_advisory_lock holds a lock after it, pg_terminate_backend ends
// another host's session, pg_sleep holds this one, lo_* and dblink reach
// outside it, query_to_xml runs SQL text no check here has read). The
// read-only transaction stops none of them. Each query is checked twice:
// its own tokens, and the plan the server makes of it (EXPLAIN VERBOSE,
// with the values it will run with), which names every function the server
// will call, whatever the text's quoting or the views it reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oracle/sql_lexer.h"

namespace kavrelin::oracle {

class OdbcConnection;
class OdbcStatement;

// True for a function name (lower case, without its schema) that acts
// beyond the query.
bool HasEffectsBeyondTheQuery(std::string_view name);

// Throws OracleError naming the function when the tokens call one that acts
// beyond the query, however its name is written (schema-qualified, quoted,
// in any case), or call a function named with Unicode escapes (U&"...").
void CheckPostgresStoreText(const std::vector<Token>& tokens);

// Asks the server for the plan of `sql` (EXPLAIN (VERBOSE, COSTS OFF), the
// statement's values bound by `bind`) and throws OracleError naming the
// function when the plan calls one that acts beyond the query, or when the
// plan cannot be read. Runs in the session's open transaction.
void CheckPostgresPlan(OdbcConnection& connection, const std::string& sql,
                       const std::function<void(OdbcStatement&)>& bind);

}  // namespace kavrelin::oracle
