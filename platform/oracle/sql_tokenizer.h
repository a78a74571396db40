// SqlTokenizer: splits an SQL text into tokens, so that every rewrite and
// check of this layer sees strings, quoted identifiers and comments for what
// they are. Joining the texts of all tokens gives the input back unchanged.
#pragma once

#include <string>
#include <vector>

namespace kavrelin::oracle {

enum class TokenKind {
  Word,              // identifier or keyword: letters, digits, _ $ # and codes above 127
  QuotedIdentifier,  // "name"
  String,            // 'text', quotes doubled inside
  Number,
  Variable,  // :NAME
  Comment,   // /* ... */ or -- to the line end
  Space,
  Symbol,  // everything else, one character (or "||", "<=", ...)
};

struct Token {
  TokenKind kind;
  std::string text;
};

struct TokenizeOptions {
  // When false a double quote is an ordinary symbol, as the variable finder
  // of the old access layer read it.
  bool quoted_identifiers = true;
};

std::vector<Token> Tokenize(const std::string& sql, TokenizeOptions options = {});

// A name character: letter, digit, "_", "$", "#" or any byte above 127.
bool IsNameCharacter(unsigned char ch);

bool IsKeyword(const Token& token, const char* upper_keyword);

}  // namespace kavrelin::oracle
