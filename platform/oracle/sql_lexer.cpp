#include "platform/oracle/sql_lexer.h"

#include <algorithm>

#include "platform/oracle/oracle_error.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsAsciiLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool IsHigh(char ch) { return static_cast<unsigned char>(ch) > 127; }
bool IsSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v';
}

// The first character of a word: a letter, "_" or a byte above 127.
bool StartsWord(char ch) { return IsAsciiLetter(ch) || ch == '_' || IsHigh(ch); }

// Later characters of a word. Oracle also takes "#"; SQLite reads "#x" as
// a parameter of its own, and PostgreSQL as an operator.
bool ContinuesWord(char ch, Dialect dialect) {
  if (ch == '#') return dialect == Dialect::Oracle;
  return StartsWord(ch) || IsDigit(ch) || ch == '$';
}

// The tag characters of a PostgreSQL dollar quote: a word without "$".
bool IsTagCharacter(char ch) { return StartsWord(ch) || IsDigit(ch); }

bool IsLineBreak(char ch) { return ch == '\n' || ch == '\r'; }

// PostgreSQL joins a string to a next one when whitespace holding a line
// break is all that lies between them ('a'<line break>'b' is 'ab'), and
// reads the next part as the first: in E'x'<line break>'\'' the second part
// keeps its backslash escapes. Between the parts may stand blanks, line
// breaks and "--" comments (each ended by a line break), never a "/* */"
// comment; at least one line break, and not inside a comment. A vertical
// tab counts as a blank (a server that does not take it as one refuses the
// text). From `at`, just past a closing quote: the index past the next
// part's opening quote, or npos when the string ends there.
size_t ContinuedAt(std::string_view sql, size_t at) {
  bool line_break = false;
  while (at < sql.size()) {
    const char ch = sql[at];
    if (IsLineBreak(ch)) {
      line_break = true;
      ++at;
    } else if (ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v') {
      ++at;
    } else if (ch == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
      while (at < sql.size() && !IsLineBreak(sql[at])) ++at;
    } else {
      return ch == '\'' && line_break ? at + 1 : std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

const char* const kTwoCharacterSymbols[] = {"||", "<=", ">=", "<>", "!=", "=>", ":="};

class Lexer {
 public:
  Lexer(std::string_view sql, Dialect dialect) : sql_(sql), dialect_(dialect) {}

  std::vector<Token> Run() {
    while (index_ < sql_.size()) {
      const size_t start = index_;
      const TokenKind kind = Next();
      tokens_.push_back(Token{kind, std::string(sql_.substr(start, index_ - start))});
    }
    return std::move(tokens_);
  }

 private:
  char At(size_t index) const { return index < sql_.size() ? sql_[index] : '\0'; }
  bool Pg() const { return dialect_ == Dialect::PostgreSQL; }
  bool Sqlite() const { return dialect_ == Dialect::SQLite; }

  [[noreturn]] void Unterminated(const char* what, size_t start) const {
    const auto line = 1 + std::count(sql_.begin(), sql_.begin() + static_cast<long>(start), '\n');
    throw OracleError(std::string("Unterminated ") + what + " in the SQL text, from line " +
                      std::to_string(line));
  }

  // Reads one token at index_, leaves index_ past it, and says its kind.
  TokenKind Next() {
    const char ch = At(index_);
    const char next = At(index_ + 1);
    if (IsSpace(ch)) {
      while (index_ < sql_.size() && IsSpace(sql_[index_])) ++index_;
      return TokenKind::Space;
    }
    if (ch == '-' && next == '-') return LineComment();
    if (ch == '/' && next == '*') return BlockComment();
    if (ch == '\'') return Quoted(index_, '\'', '\'', "string", TokenKind::String);
    if (ch == '"') return Quoted(index_, '"', '"', "quoted name", TokenKind::QuotedName);
    if (Sqlite() && ch == '`')
      return Quoted(index_, '`', '`', "quoted name", TokenKind::QuotedName);
    if (Sqlite() && ch == '[') return Bracketed();
    if (Pg() && ch == ':' && next == ':') return Advance(2, TokenKind::Symbol);
    if (ch == ':' && IsNameCharacter(static_cast<unsigned char>(next))) {
      ++index_;
      while (IsNameCharacter(static_cast<unsigned char>(At(index_)))) ++index_;
      return TokenKind::Variable;
    }
    if (ch == '?') return DigitsAfter(1, TokenKind::Parameter);
    if (ch == '$' && Pg()) return Dollar();
    if (Sqlite() && (ch == '$' || ch == '@' || ch == '#') && ContinuesWord(next, dialect_)) {
      ++index_;
      while (ContinuesWord(At(index_), dialect_)) ++index_;
      return TokenKind::Parameter;
    }
    if (IsDigit(ch) || (ch == '.' && IsDigit(next))) return Number();
    if (StartsWord(ch)) return Word();
    for (const char* symbol : kTwoCharacterSymbols) {
      if (ch == symbol[0] && next == symbol[1]) return Advance(2, TokenKind::Symbol);
    }
    return Advance(1, TokenKind::Symbol);
  }

  TokenKind Advance(size_t count, TokenKind kind) {
    index_ += count;
    return kind;
  }

  TokenKind DigitsAfter(size_t prefix, TokenKind kind) {
    index_ += prefix;
    while (IsDigit(At(index_))) ++index_;
    return kind;
  }

  // SQLite ends a line comment at LF only; PostgreSQL at CR too. Oracle is
  // read as ending it at CR too: what follows a CR is then code to every
  // check here, the stricter reading either way.
  TokenKind LineComment() {
    while (index_ < sql_.size() && sql_[index_] != '\n' && (Sqlite() || sql_[index_] != '\r')) {
      ++index_;
    }
    return TokenKind::Comment;
  }

  // PostgreSQL nests block comments; the others end at the first "*/".
  TokenKind BlockComment() {
    const size_t start = index_;
    int depth = 0;
    while (index_ < sql_.size()) {
      if (At(index_) == '/' && At(index_ + 1) == '*' && (depth == 0 || Pg())) {
        ++depth;
        index_ += 2;
      } else if (At(index_) == '*' && At(index_ + 1) == '/') {
        index_ += 2;
        if (--depth == 0) return TokenKind::Comment;
      } else {
        ++index_;
      }
    }
    Unterminated("comment", start);
  }

  // A run from `open` (the opening quote at `start`) to `close`; a doubled
  // `close` stays inside, except in Oracle, whose quoted names hold no quote.
  // A PostgreSQL string goes on over a continuation (ContinuedAt).
  TokenKind Quoted(size_t start, char open, char close, const char* what, TokenKind kind) {
    index_ = start + 1;
    const bool doubled = !(dialect_ == Dialect::Oracle && open == '"');
    while (index_ < sql_.size()) {
      if (sql_[index_] == close) {
        if (doubled && At(index_ + 1) == close) {
          index_ += 2;
          continue;
        }
        ++index_;
        if (kind != TokenKind::String || !Continues()) return kind;
        continue;
      }
      ++index_;
    }
    Unterminated(what, start);
  }

  // Just past a closing quote: moves index_ past the opening quote of the
  // part that continues the string, and says whether there was one.
  bool Continues() {
    if (!Pg()) return false;
    const size_t next = ContinuedAt(sql_, index_);
    if (next == std::string_view::npos) return false;
    index_ = next;
    return true;
  }

  // SQLite's [name] has no escape: it ends at the first "]".
  TokenKind Bracketed() {
    const size_t start = index_;
    const size_t close = sql_.find(']', index_ + 1);
    if (close == std::string_view::npos) Unterminated("quoted name", start);
    index_ = close + 1;
    return TokenKind::QuotedName;
  }

  // PostgreSQL E'...': a backslash escapes the next character, in the
  // continued parts too.
  TokenKind EscapeString(size_t start) {
    index_ = start;
    while (index_ < sql_.size()) {
      const char ch = sql_[index_];
      // A backslash, or a doubled quote, takes the character after it along.
      if (ch == '\\' || (ch == '\'' && At(index_ + 1) == '\'')) {
        index_ += 2;
      } else if (ch == '\'') {
        ++index_;
        if (!Continues()) return TokenKind::String;
      } else {
        ++index_;
      }
    }
    Unterminated("string", start);
  }

  // PostgreSQL: $1 is a parameter, $tag$...$tag$ and $$...$$ are strings.
  TokenKind Dollar() {
    const size_t start = index_;
    if (IsDigit(At(index_ + 1))) return DigitsAfter(1, TokenKind::Parameter);
    size_t tag_end = index_ + 1;
    if (StartsWord(At(tag_end))) {
      while (IsTagCharacter(At(tag_end))) ++tag_end;
    }
    if (At(tag_end) != '$') return Advance(1, TokenKind::Symbol);
    const std::string_view tag = sql_.substr(start, tag_end + 1 - start);
    const size_t close = sql_.find(tag, tag_end + 1);
    if (close == std::string_view::npos) Unterminated("string", start);
    index_ = close + tag.size();
    return TokenKind::String;
  }

  // Oracle q'<delimiter>...<closing delimiter>'.
  TokenKind AlternativeQuote(size_t start, size_t quote) {
    const char open = At(quote + 1);
    if (quote + 1 >= sql_.size() || IsSpace(open)) Unterminated("string", start);
    char close = open;
    if (open == '[') close = ']';
    if (open == '(') close = ')';
    if (open == '{') close = '}';
    if (open == '<') close = '>';
    for (size_t at = quote + 2; at + 1 < sql_.size(); ++at) {
      if (sql_[at] == close && sql_[at + 1] == '\'') {
        index_ = at + 2;
        return TokenKind::String;
      }
    }
    Unterminated("string", start);
  }

  TokenKind Number() {
    while (IsDigit(At(index_)) || At(index_) == '.') ++index_;
    const char exponent = At(index_);
    if (exponent == 'e' || exponent == 'E') {
      size_t digits = index_ + 1;
      if (At(digits) == '+' || At(digits) == '-') ++digits;
      if (IsDigit(At(digits))) {
        index_ = digits;
        while (IsDigit(At(index_))) ++index_;
      }
    }
    return TokenKind::Number;
  }

  // A word, or the prefix of a string that belongs to it: PostgreSQL's
  // E'..', U&'..' and U&"..", Oracle's q'..' and nq'..'.
  TokenKind Word() {
    const size_t start = index_;
    while (ContinuesWord(At(index_), dialect_)) ++index_;
    const std::string word = sys::UpperAscii(std::string(sql_.substr(start, index_ - start)));
    if (Pg() && word == "E" && At(index_) == '\'') return EscapeString(index_ + 1);
    if (Pg() && word == "U" && At(index_) == '&' && At(index_ + 1) == '\'') {
      return Quoted(index_ + 1, '\'', '\'', "string", TokenKind::String);
    }
    if (Pg() && word == "U" && At(index_) == '&' && At(index_ + 1) == '"') {
      return Quoted(index_ + 1, '"', '"', "quoted name", TokenKind::QuotedName);
    }
    if (dialect_ == Dialect::Oracle && (word == "Q" || word == "NQ") && At(index_) == '\'') {
      return AlternativeQuote(start, index_);
    }
    return TokenKind::Word;
  }

  std::string_view sql_;
  Dialect dialect_;
  size_t index_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Lex(std::string_view sql, Dialect dialect) { return Lexer(sql, dialect).Run(); }

std::string Join(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& token : tokens) text += token.text;
  return text;
}

bool IsLineComment(const Token& token) {
  return token.kind == TokenKind::Comment && token.text.rfind("--", 0) == 0;
}

std::string StringLiteral(std::string_view value, Dialect dialect) {
  if (value.find('\0') != std::string_view::npos) {
    throw OracleError("A text with a NUL character cannot be put into an SQL text");
  }
  const bool escapes = dialect == Dialect::PostgreSQL;
  std::string literal = escapes ? "E'" : "'";
  for (char ch : value) {
    if (ch == '\'') literal += '\'';
    if (ch == '\\' && escapes) literal += '\\';
    literal += ch;
  }
  return literal + "'";
}

namespace {

bool IsOctal(char ch) { return ch >= '0' && ch <= '7'; }
bool IsHex(char ch) { return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// The end of the backslash escape at `at` in an E'' part (`part` ends at
// the part's closing quote), and in `shortened` whether the escape would
// have read more characters had the part gone on: \1 and \12 (octal, up to
// three digits), \x4 (hex, up to two), \x alone (a plain x).
size_t EscapeEnd(std::string_view part, size_t at, bool& shortened) {
  const auto run = [&](size_t from, size_t most, bool (*digit)(char)) {
    size_t end = from;
    while (end < part.size() && end - from < most && digit(part[end])) ++end;
    shortened = end == part.size() && end - from < most;
    return end;
  };
  shortened = false;
  if (at + 1 >= part.size()) return part.size();
  const char kind = part[at + 1];
  if (IsOctal(kind)) return run(at + 1, 3, IsOctal);
  if (kind == 'x') return run(at + 2, 2, IsHex);
  if (kind == 'u' || kind == 'U') {
    const size_t end = run(at + 2, kind == 'u' ? 4 : 8, IsHex);
    if (shortened) throw OracleError("An incomplete Unicode escape ends a string of the SQL text");
    return end;
  }
  return at + 2;
}

// An E'' part's text as it reads when more text follows it: a shortened
// escape at its end gets its full length (\1 becomes \001, \x4 \x04, \x x).
std::string CompleteEscapes(std::string_view part) {
  size_t at = 0;
  while (at < part.size()) {
    if (part[at] != '\\') {
      ++at;
      continue;
    }
    bool shortened = false;
    const size_t end = EscapeEnd(part, at, shortened);
    if (end == part.size() && shortened) {
      const std::string_view head = part.substr(0, at);
      if (part[at + 1] != 'x') {
        return std::string(head) + "\\" + std::string(3 - (end - at - 1), '0') +
               std::string(part.substr(at + 1));
      }
      if (end == at + 2) return std::string(head) + "x";
      return std::string(head) + "\\x0" + std::string(part.substr(at + 2));
    }
    at = end;
  }
  return std::string(part);
}

}  // namespace

std::string WithoutContinuation(const Token& token, Dialect dialect) {
  const std::string& text = token.text;
  const size_t open = text.find('\'');
  if (dialect != Dialect::PostgreSQL || token.kind != TokenKind::String || text[0] == '$' ||
      open == std::string::npos) {
    return text;
  }
  const bool escapes = open == 1 && (text[0] == 'E' || text[0] == 'e');
  std::string literal = text.substr(0, open + 1);
  size_t at = open + 1;
  bool continued = false;
  for (;;) {
    const size_t content = at;
    while (at < text.size()) {
      if (text[at] == '\'' && at + 1 < text.size() && text[at + 1] == '\'') {
        at += 2;
      } else if (text[at] == '\'') {
        break;
      } else {
        at += escapes && text[at] == '\\' ? size_t{2} : size_t{1};
      }
    }
    const std::string_view part = std::string_view(text).substr(content, at - content);
    const size_t next = ContinuedAt(text, at + 1);
    if (next == std::string::npos) {
      literal += part;
      break;
    }
    literal += escapes ? CompleteEscapes(part) : std::string(part);
    continued = true;
    at = next;
  }
  return continued ? literal + "'" : text;
}

bool IsNameCharacter(unsigned char ch) {
  return IsAsciiLetter(static_cast<char>(ch)) || IsDigit(static_cast<char>(ch)) || ch == '_' ||
         ch == '$' || ch == '#' || ch > 127;
}

bool IsKeyword(const Token& token, const char* upper_keyword) {
  return token.kind == TokenKind::Word && sys::UpperAscii(token.text) == upper_keyword;
}

}  // namespace kavrelin::oracle
