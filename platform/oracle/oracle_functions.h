// Oracle's functions on the other stores. Authors write Oracle SQL; where
// the data source is SQLite or PostgreSQL, the common functions that store
// lacks or reads otherwise are rewritten into its own built-in expressions,
// on the lexer's tokens: a call's arguments are re-emitted token by token
// inside the new form, so nothing can land inside a string or a comment,
// and no function is registered with the driver (the library reaches the
// database through ODBC only and never holds the driver's own handle).
//
//   NVL(a, b)              coalesce
//   NVL2(a, b, c)          CASE WHEN a IS NOT NULL ...
//   DECODE(e, s1, r1, .., d)  CASE WHEN e IS s1 ... (null matches null)
//   SYSDATE                the local date and time, to the second
//   TRUNC(date[, 'DD' | 'MM' | 'YYYY'])  the start of the day, month, year
//   TRUNC(number[, digits])               towards zero
//   TO_CHAR(date, 'DD.MM.YYYY HH24:MI:SS') and TO_CHAR(number)
//   TO_DATE(text, 'DD.MM.YYYY HH24:MI:SS')
//   SUBSTR, INSTR(s, t), LENGTH, UPPER, LOWER  with Oracle's meaning
//   FROM DUAL              left out
//
// The forms and masks each store takes are listed in docs/authoring.md.
#pragma once

#include <string>

#include "platform/oracle/dialect.h"

namespace kavrelin::oracle {

// The text with those calls rewritten for `dialect`; Oracle's text comes
// back as it is. Throws OracleError for a call this layer cannot give its
// Oracle meaning on the store (a wrong number of arguments, a format
// element it does not know), naming the call, rather than let the store
// read it otherwise.
std::string RewriteOracleFunctions(const std::string& sql, Dialect dialect);

}  // namespace kavrelin::oracle
