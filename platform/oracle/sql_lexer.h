// The SQL lexer: splits a text into tokens the way the database of one
// dialect reads it, with exactly that dialect's quoting and comment forms,
// so that every check and rewrite of this layer sees strings, quoted names
// and comments for what they are. Joining the tokens gives the input back.
//
//   SQLite      '...'  "..."  `...`  [...]  -- line  /* */
//   PostgreSQL  '...'  E'...' (backslash escapes)  U&'...'  $tag$...$tag$
//               "..."  U&"..."  -- line  /* */ nested; a string continued
//               on a later line ('a'<line break>'b') is one String token
//   Oracle      '...'  q'[...]' (any delimiter; also nq'...')  "..."
//               -- line  /* */
//
// Nothing else of the layer reads SQL text on its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/oracle/dialect.h"

namespace kavrelin::oracle {

enum class TokenKind {
  Word,        // identifier or keyword
  QuotedName,  // "name", and SQLite's `name` and [name]
  String,      // every form of quoted text, prefix included (E'..', q'[..]', $$..$$)
  Number,
  Variable,   // :NAME, the layer's own named variables
  Parameter,  // a marker the database itself would bind: ?, ?1, $1, @x, #x
  Comment,    // /* ... */, or -- to the line end (the line break not included)
  Space,
  Symbol,  // any other character, or one of "||", "<=", ">=", "<>", "!=", "=>", ":=", "::"
};

struct Token {
  TokenKind kind;
  std::string text;
};

// Throws OracleError, naming the line, for a string, quoted name or comment
// that is not closed before the end of the text: the database would read
// such a text differently from any guess.
std::vector<Token> Lex(std::string_view sql, Dialect dialect);

// The texts of the tokens, in order: Join(Lex(sql, d)) == sql.
std::string Join(const std::vector<Token>& tokens);

// True for a "--" comment, which ends only at a line break: anything put
// after it on the same line would be part of it.
bool IsLineComment(const Token& token);

// A string literal holding `value`, as the dialect reads it back exactly
// ('...' with quotes doubled; E'...' on PostgreSQL, so the server's
// backslash setting does not matter). Throws OracleError for a NUL
// character, which no literal can hold.
std::string StringLiteral(std::string_view value, Dialect dialect);

// PostgreSQL: a string continued over lines ('a'<line break>'b') as one
// literal of the same value ('ab'), for readers that do not follow a
// continuation as the server does (a driver's own scan for its markers
// would read the continued part of an E'' string without its escapes).
// Any other token comes back as it is. Throws OracleError for a part that
// ends in an incomplete \u or \U escape, which the server refuses.
std::string WithoutContinuation(const Token& token, Dialect dialect);

// A name character of the layer's variables: letter, digit, "_", "$", "#"
// or any byte above 127.
bool IsNameCharacter(unsigned char ch);

bool IsKeyword(const Token& token, const char* upper_keyword);

}  // namespace kavrelin::oracle
