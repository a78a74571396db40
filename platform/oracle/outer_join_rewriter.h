// Rewrites Oracle's (+) outer joins into ANSI joins for data sources that do
// not know them, with Oracle's meaning: every WHERE conjunct that marks a
// table goes to that table's LEFT JOIN ... ON; unmarked tables stay in their
// order as CROSS JOINs and marked ones follow in dependency order; conjuncts
// without a mark stay in WHERE. Forms Oracle rejects are rejected.
#pragma once

#include <string>

namespace kavrelin::oracle {

// The text unchanged when it has no (+). Throws OracleError for a form that
// cannot be rewritten (a mark under OR or IN, marks on both sides of a
// condition, a table outer-joined to two tables, cycles, (+) outside a
// simple comma-join SELECT).
std::string RewriteOuterJoins(const std::string& sql);

}  // namespace kavrelin::oracle
