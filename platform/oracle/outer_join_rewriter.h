// Rewrites Oracle's (+) outer joins into ANSI joins for data sources that do
// not know them, with Oracle's meaning: every WHERE conjunct that marks a
// table goes to that table's LEFT JOIN ... ON; unmarked tables stay in their
// order as CROSS JOINs and marked ones follow in dependency order; conjuncts
// without a mark stay in WHERE. Forms Oracle rejects are rejected.
#pragma once

#include <string>

#include "platform/oracle/dialect.h"

namespace kavrelin::oracle {

// The text unchanged when it has no (+). Each branch of a compound query
// (UNION, INTERSECT, MINUS, EXCEPT) is rewritten on its own; a bare "*" is
// spelt out as "t1.*, t2.*, ..." in FROM order when the join order changes,
// so the columns come in Oracle's order. Throws OracleError for a form that
// cannot be rewritten: a mark under OR or IN, marks of two tables in one
// condition, two tables outer-joined to each other, an unqualified marked
// column, (+) outside the WHERE clause of a comma-join SELECT. The text is
// read with the lexer of `dialect`, the database that will run it; the
// rewrite is made of its tokens, so nothing lands inside a comment or a
// string.
std::string RewriteOuterJoins(const std::string& sql, Dialect dialect);

}  // namespace kavrelin::oracle
