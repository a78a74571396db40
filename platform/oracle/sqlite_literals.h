// Variables written into an SQLite statement's text as literals. The SQLite
// driver reads a whole result into memory at execute once a parameter is
// bound (StepAPI=1 then has no effect), so on SQLite a query with a member
// number would never stream. A literal gives the statement the same meaning
// as the bound value: an integer is the value's digits plus zero, which has
// the integer's type and no column affinity, and which ORDER BY and GROUP BY
// do not read as a column number ("ORDER BY 2" would); text is quoted by
// SQLite's rule (a quote doubled); null is NULL.
#pragma once

#include <optional>
#include <string>

#include "platform/oracle/odbc_statement.h"
#include "platform/oracle/variable_finder.h"
#include "platform/oracle/variable_list.h"

namespace kavrelin::oracle {

// The text of `statement` with each `?` marker replaced by the literal of
// its variable (read with the SQLite lexer, so strings, quoted names and
// comments are left alone), or nothing when the values are to be bound
// instead:
//   - a marker's variable is not declared;
//   - the text holds a parameter of its own (?1, @x, $x, a `?` beyond the
//     markers);
//   - a text value has a character whose conversion on the way to the
//     driver is not exact: a NUL, anything beyond ASCII where the driver
//     manager's narrow text is not UTF-8 (a Windows code page maps some
//     letters to a quote by best fit), and characters beyond the 16-bit
//     range, which the driver manager then converts byte by byte.
// `narrow_is_utf8`: see NarrowOdbcTextIsUtf8.
std::optional<std::string> SqliteTextWithLiterals(const PositionalStatement& statement,
                                                  const VariableList& variables,
                                                  bool narrow_is_utf8);

// The literal of a text value ('it''s'), or nothing as above.
std::optional<std::string> SqliteTextLiteral(const std::string& value, bool narrow_is_utf8);

}  // namespace kavrelin::oracle
