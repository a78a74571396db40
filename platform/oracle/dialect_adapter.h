// Adapts a dataset's SQL text, written for Oracle, to the connected data
// source, and turns its named variables into positional markers. Oracle gets
// its text as written (markers apart); other data sources get ANSI outer
// joins, and SQLite also loses comments and may run one statement only.
#pragma once

#include <string>

#include "platform/oracle/oracle_session.h"
#include "platform/oracle/variable_finder.h"

namespace kavrelin::oracle {

// Throws OracleError for a text that cannot be run safely as meant.
PositionalStatement AdaptStatement(const std::string& sql, Dialect dialect);

// PostgreSQL only: alias.rowid becomes alias.ctid.
std::string RewriteRowid(const std::string& sql);

}  // namespace kavrelin::oracle
