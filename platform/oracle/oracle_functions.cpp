/*
 * Rewrites the Oracle function calls in an SQL text, along with SYSDATE and FROM DUAL, into SQL
 * for SQLite or PostgreSQL. The text is lexed, and one scan copies tokens across until it meets a
 * call it knows; that call's arguments are split and go through the same scan first, so inner
 * calls are already adapted when the outer form is built around them. The builders append to a
 * token list that counts its bytes, and the finished list is joined back into text. What cannot be
 * carried over faithfully is refused with an OracleError. The target dialect and the size limit
 * are the only state the steps share.
 */
#include "platform/oracle/oracle_functions.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/oracle/oracle_error.h"
#include "platform/oracle/sql_lexer.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

using Tokens = std::vector<Token>;

// Rewritten tokens and the bytes of their text.
struct Out {
  Tokens tokens;
  // Running sum of the tokens' text lengths, kept by Push, so the limit can be tested without
  // joining the text.
  std::size_t bytes = 0;
};

// Oracle's own error for a call with too few or too many arguments.
constexpr int kInvalidArgumentCount = 909;
// Calls inside calls deeper than this are refused rather than followed.
constexpr int kMaxNesting = 200;
// An argument can be repeated (DECODE's expression in every branch); a text
// that would grow beyond this many times its length is refused.
constexpr std::size_t kMaxGrowth = 16;
// Fixed headroom, so that a short text is not refused for growing by more than kMaxGrowth: 100
// bytes of SQL may become 100 * 16 + 65536 = 67136.
constexpr std::size_t kMinimumRoom = 65536;

// Blanks and comments stay in the token lists, so code that looks for a neighbouring or a single
// token has to skip them with this test.
bool Significant(const Token& token) {
  return token.kind != TokenKind::Space && token.kind != TokenKind::Comment;
}

bool IsSymbol(const Token& token, std::string_view text) {
  return token.kind == TokenKind::Symbol && token.text == text;
}

// A plain '...' literal's value ('it''s' is it's); false for any other
// argument.
bool PlainString(const Tokens& argument, std::string& value) {
  // The argument must consist of one significant token: 'DD' || '.MM' has more than one and is
  // refused, because its value is not known before the statement runs.
  const Token* only = nullptr;
  for (const Token& token : argument) {
    if (!Significant(token)) continue;
    if (only != nullptr) return false;
    only = &token;
  }
  if (only == nullptr || only->kind != TokenKind::String || only->text.size() < 2 ||
      only->text.front() != '\'' || only->text.back() != '\'')
    return false;
  value.clear();
  const std::string& text = only->text;
  for (std::size_t index = 1; index + 1 < text.size(); ++index) {
    value.push_back(text[index]);
    if (text[index] == '\'') ++index;  // a doubled quote
  }
  return true;
}

// A whole number written as digits alone.
bool WholeNumber(const Tokens& argument, long long& value) {
  // Same single-token rule as in PlainString. Nine digits at most keeps std::stoll well within
  // range, and a sign or a decimal point fails the digits test, so the value is never negative.
  const Token* only = nullptr;
  for (const Token& token : argument) {
    if (!Significant(token)) continue;
    if (only != nullptr) return false;
    only = &token;
  }
  if (only == nullptr || only->kind != TokenKind::Number || only->text.empty() ||
      only->text.size() > 9 || only->text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::stoll(only->text);
  return true;
}

// Looks at every token, so a word nested deeper in the argument's own calls counts too.
bool Mentions(const Tokens& argument, std::initializer_list<const char*> words) {
  for (const Token& token : argument) {
    for (const char* word : words)
      if (IsKeyword(token, word)) return true;
  }
  return false;
}

// The elements of a date format that the rewrites know.
enum class MaskPart { Year, ShortYear, Month, Day, Hour, Minute, Second, Literal };
// literal has a meaning only when part is Literal; the other parts leave it 0.
struct MaskElement {
  MaskPart part;
  char literal = 0;
};

// Splits a date format into elements, ignoring case; 'dd.mm.yyyy' gives Day, '.', Month, '.',
// Year. Throws for anything but the listed elements and separators, naming the calling function in
// the message.
std::vector<MaskElement> ReadMask(const std::string& function, const std::string& mask) {
  static const std::pair<const char*, MaskPart> kElements[] = {
      {"YYYY", MaskPart::Year}, {"HH24", MaskPart::Hour}, {"YY", MaskPart::ShortYear},
      {"MM", MaskPart::Month},  {"DD", MaskPart::Day},    {"MI", MaskPart::Minute},
      {"SS", MaskPart::Second}};
  const std::string upper = sys::UpperAscii(mask);
  std::vector<MaskElement> elements;
  std::size_t index = 0;
  while (index < upper.size()) {
    bool matched = false;
    // The table's order matters: YYYY has to be tried before YY, or a four-digit year would be
    // read as two short years.
    for (const auto& [text, part] : kElements) {
      if (upper.compare(index, std::char_traits<char>::length(text), text) == 0) {
        elements.push_back({part});
        index += std::char_traits<char>::length(text);
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (std::string_view(" .,/-:;").find(upper[index]) == std::string_view::npos) {
      std::string reason = function;
      reason.append(": the format '").append(mask);
      reason.append(
          "' is not one this store can follow: it takes DD, MM, YYYY, YY, HH24, MI and SS, with "
          ". , / - : ; and blanks between them");
      throw OracleError(reason);
    }
    elements.push_back({MaskPart::Literal, upper[index]});
    ++index;
  }
  return elements;
}

// Holds the dialect and the size limit for one text. Range, Arguments and Range again form the
// recursion; Call and the methods below it only build output from arguments that are already
// rewritten.
class Rewriter {
 public:
  Rewriter(Dialect dialect, std::size_t room) : dialect_(dialect), room_(room) {}

  // The tokens of [begin, end) with every call in them rewritten.
  Out Range(const Tokens& in, std::size_t begin, std::size_t end, int depth) {
    // Depth grows by one for each adapted call around the range. Plain parentheses and functions
    // that are not adapted do not add to it, since they are copied by this same loop without
    // recursion.
    if (depth > kMaxNesting) throw OracleError("the text's calls nest too deeply to adapt");
    Out out;
    std::size_t index = begin;
    while (index < end) {
      const Token& token = in[index];
      // A comment inside a call's arguments could reach past the new form
      // (a -- comment to the line's end): it goes, as every comment does
      // later on these stores.
      if (token.kind == TokenKind::Comment && depth > 0) {
        // A blank takes the comment's place so that the tokens on either side of it cannot run
        // together.
        Push(out, {TokenKind::Space, " "});
        ++index;
        continue;
      }
      if (token.kind != TokenKind::Word || Qualified(in, begin, index)) {
        Push(out, token);
        ++index;
        continue;
      }
      const std::size_t next = NextSignificant(in, index + 1, end);
      const bool call = next < end && IsSymbol(in[next], "(");
      // SYSDATE is a bare word in Oracle; followed by a parenthesis it is something else and is
      // copied as it stands.
      if (IsKeyword(token, "SYSDATE") && !call) {
        Add(out,
            dialect_ == Dialect::SQLite ? "datetime('now', 'localtime')" : "LOCALTIMESTAMP(0)");
        ++index;
        continue;
      }
      if (IsKeyword(token, "FROM") && next < end && IsKeyword(in[next], "DUAL")) {
        // DUAL followed by a dot is a schema name, as in FROM DUAL.ITEMS, and must stay. Otherwise
        // both words go, because these stores accept a SELECT without FROM.
        const std::size_t after = NextSignificant(in, next + 1, end);
        if (after >= end || !IsSymbol(in[after], ".")) {
          Push(out, {TokenKind::Space, " "});
          index = next + 1;
          continue;
        }
      }
      std::size_t close = 0;
      std::vector<Out> arguments;
      // For an unclosed parenthesis Arguments returns false before rewriting anything, so the name
      // is copied and the scan goes on inside the parenthesis.
      if (call && Known(token) && Arguments(in, next, end, depth, close, arguments)) {
        Call(sys::UpperAscii(token.text), arguments, in, next, close, out);
        // The scan continues after the closing parenthesis, as the arguments were handled in
        // Arguments. Generated SQL is never scanned again, so a produced length( or upper( is not
        // taken for an Oracle call.
        index = close + 1;
        continue;
      }
      // The name of another function is copied alone; its arguments come up next in this loop,
      // which is how the NVL in MAX(NVL(a, 0)) is still found.
      Push(out, token);
      ++index;
    }
    return out;
  }

 private:
  // Must stay in step with Call: a name added here without a branch there falls through to Text,
  // which would treat it like UPPER or LOWER.
  static bool Known(const Token& name) {
    for (const char* function : {"NVL", "NVL2", "DECODE", "TRUNC", "TO_CHAR", "TO_DATE", "SUBSTR",
                                 "INSTR", "LENGTH", "UPPER", "LOWER"}) {
      if (IsKeyword(name, function)) return true;
    }
    return false;
  }

  // schema.NVL is someone's own function, not Oracle's.
  static bool Qualified(const Tokens& in, std::size_t begin, std::size_t index) {
    // Steps back over blanks and comments to the nearest significant token, but not beyond the
    // start of the range.
    while (index > begin) {
      --index;
      if (Significant(in[index])) return IsSymbol(in[index], ".");
    }
    return false;
  }

  // Returns end when nothing significant is left, so callers compare with end before they use the
  // index.
  static std::size_t NextSignificant(const Tokens& in, std::size_t index, std::size_t end) {
    while (index < end && !Significant(in[index])) ++index;
    return index;
  }

  // The arguments of the call whose "(" is at open, each rewritten; false
  // when the parenthesis is not closed (the store then says so).
  bool Arguments(const Tokens& in, std::size_t open, std::size_t end, int depth, std::size_t& close,
                 std::vector<Out>& arguments) {
    // Only commas at level 1 separate arguments. NVL(a, DECODE(b, 1, 2)) gives two ranges, because
    // the commas of the inner call are at level 2.
    int level = 0;
    std::size_t start = open + 1;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t index = open; index < end; ++index) {
      if (IsSymbol(in[index], "(")) {
        ++level;
      } else if (IsSymbol(in[index], ")")) {
        if (--level == 0) {
          ranges.emplace_back(start, index);
          close = index;
          break;
        }
      } else if (level == 1 && IsSymbol(in[index], ",")) {
        ranges.emplace_back(start, index);
        start = index + 1;
      }
    }
    if (level != 0) return false;
    // f() has no argument, not one empty one.
    if (ranges.size() == 1 &&
        NextSignificant(in, ranges[0].first, ranges[0].second) == ranges[0].second) {
      // Only a lone blank range is dropped. In f(a, ) the empty second argument is kept and
      // counts.
      ranges.clear();
    }
    for (const auto& [first, last] : ranges) arguments.push_back(Range(in, first, last, depth + 1));
    return true;
  }

  // Our own SQL, lexed by the store's lexer, and the arguments' tokens in
  // parentheses.
  void Push(Out& out, Token token) {
    // The size is added before the test, so the token that passes the limit is not stored.
    out.bytes += token.text.size();
    if (out.bytes > room_)
      throw OracleError("the text grows too large when its functions are adapted");
    out.tokens.push_back(std::move(token));
  }
  // The fragment is lexed by itself, so it must not begin or end in the middle of a word or a
  // quoted string.
  void Add(Out& out, std::string_view fixed) {
    for (Token& token : Lex(fixed, dialect_)) Push(out, std::move(token));
  }
  // Parentheses keep an argument such as a - b whole next to the operators of the new form. The
  // size is tested up front, so an argument that cannot fit is refused before its tokens are
  // copied.
  void Add(Out& out, const Out& argument) {
    if (out.bytes + argument.bytes > room_)
      throw OracleError("the text grows too large when its functions are adapted");
    Push(out, {TokenKind::Symbol, "("});
    for (const Token& token : argument.tokens) Push(out, token);
    Push(out, {TokenKind::Symbol, ")"});
  }
  // Our SQL with the arguments in it: $0 to $9 stand for them, each put
  // in parentheses where it stands.
  void AddForm(Out& out, std::string_view form, const std::vector<Out>& arguments) {
    // For "coalesce($0, $1)" this adds coalesce( then (a), a comma, (b) and the closing
    // parenthesis: coalesce((a), (b)). A form must have exactly one digit after each $ and no $
    // for other purposes; a number without an argument makes at() throw.
    for (std::size_t at = form.find('$'); at != std::string_view::npos; at = form.find('$')) {
      Add(out, form.substr(0, at));
      Add(out, arguments.at(static_cast<std::size_t>(form[at + 1] - '0')));
      form.remove_prefix(at + 2);
    }
    Add(out, form);
  }
  // Takes the bare value; StringLiteral does the quoting, and the result goes in as one token
  // without being lexed.
  void AddString(Out& out, const std::string& value) {
    Push(out, {TokenKind::String, StringLiteral(value, dialect_)});
  }

  // Both bounds are inclusive.
  static void Count(const std::string& name, const std::vector<Out>& arguments, std::size_t least,
                    std::size_t most) {
    if (arguments.size() < least || arguments.size() > most) {
      throw OracleError("ORA-00909: invalid number of arguments (" + name + ")",
                        kInvalidArgumentCount);
    }
  }

  // Expects the name in upper case. The tokens in, open and close serve TRUNC alone, which has to
  // see the call as written: once rewritten, its argument no longer contains SYSDATE or TO_DATE.
  void Call(const std::string& name, const std::vector<Out>& arguments, const Tokens& in,
            std::size_t open, std::size_t close, Out& out) {
    if (name == "NVL") {
      Count(name, arguments, 2, 2);
      AddForm(out, "coalesce($0, $1)", arguments);
    } else if (name == "NVL2") {
      Count(name, arguments, 3, 3);
      AddForm(out, "(CASE WHEN $0 IS NOT NULL THEN $1 ELSE $2 END)", arguments);
    } else if (name == "DECODE") {
      Decode(arguments, out);
    } else if (name == "TRUNC") {
      Trunc(arguments,
            Tokens(in.begin() + static_cast<std::ptrdiff_t>(open),
                   in.begin() + static_cast<std::ptrdiff_t>(close)),
            out);
    } else if (name == "TO_CHAR") {
      ToChar(arguments, out);
    } else if (name == "TO_DATE") {
      ToDate(arguments, out);
    } else if (name == "SUBSTR") {
      Substr(arguments, out);
    } else {
      Text(name, arguments, out);
    }
  }

  // Null matches null in DECODE, as IS (SQLite) and IS NOT DISTINCT FROM do.
  void Decode(const std::vector<Out>& arguments, Out& out) {
    Count("DECODE", arguments, 3, 255);
    const char* same = dialect_ == Dialect::SQLite ? " IS " : " IS NOT DISTINCT FROM ";
    Add(out, "(CASE");
    // Arguments after the first go in pairs. With DECODE(x, 1, 'a', 2, 'b', 'c') the loop takes
    // index 1 and 3 and stops at 5, which is left over and becomes the ELSE. With no argument left
    // over there is no ELSE, and CASE gives null, as DECODE does.
    std::size_t index = 1;
    for (; index + 1 < arguments.size(); index += 2) {
      Add(out, " WHEN ");
      Add(out, arguments[0]);
      Add(out, same);
      Add(out, arguments[index]);
      Add(out, " THEN ");
      Add(out, arguments[index + 1]);
    }
    if (index < arguments.size()) {
      Add(out, " ELSE ");
      Add(out, arguments[index]);
    }
    Add(out, " END)");
  }

  // A quoted second argument makes it a date cut to a unit. Without one, PostgreSQL needs the
  // choice between date and number made here, from the call's text, while SQLite makes it for each
  // value at run time.
  void Trunc(const std::vector<Out>& arguments, const Tokens& original, Out& out) {
    Count("TRUNC", arguments, 1, 2);
    std::string format;
    if (arguments.size() == 2 && PlainString(arguments[1].tokens, format)) {
      // DateUnit throws for a format it does not know, so a quoted text never reaches the number
      // forms below.
      const std::string unit = DateUnit(format);
      if (dialect_ == Dialect::SQLite) {
        // SQLite has no date_trunc: the parts below the unit are written as fixed text, so
        // 2024-07-19 cut to the month gives 2024-07-01.
        Add(out, unit == "day"     ? "date("
                 : unit == "month" ? "strftime('%Y-%m-01', "
                                   : "strftime('%Y-01-01', ");
      } else {
        Add(out, "date_trunc(");
        AddString(out, unit);
        Add(out, ", ");
      }
      Add(out, arguments[0]);
      Add(out, ")");
      return;
    }
    if (dialect_ == Dialect::PostgreSQL) {
      // The date forms PostgreSQL can tell by their text; a number (or a
      // date column, with 'DD' to say so) is truncated by its own trunc.
      const bool date =
          arguments.size() == 1 && Mentions(original, {"SYSDATE", "TO_DATE", "CURRENT_DATE",
                                                       "CURRENT_TIMESTAMP", "LOCALTIMESTAMP"});
      // The cast is needed because PostgreSQL's trunc with a digit count exists for numeric only,
      // not for double precision.
      Add(out, date ? "date_trunc('day', " : "trunc(CAST(");
      Add(out, arguments[0]);
      if (!date) Add(out, " AS numeric)");
      if (arguments.size() == 2) {
        Add(out, ", ");
        Add(out, arguments[1]);
      }
      Add(out, ")");
      return;
    }
    // Only SQLite gets here, with a second argument that is not a quoted format.
    if (arguments.size() == 2) {
      throw OracleError(
          "TRUNC(number, digits) is not adapted on SQLite: use TRUNC(number) or ROUND");
    }
    // SQLite keeps dates as text: a number is cut towards zero, a date to
    // its day.
    AddForm(out,
            "(CASE WHEN typeof($0) IN ('integer', 'real') THEN CAST($0 AS INTEGER) ELSE date($0) "
            "END)",
            arguments);
  }

  // Returns the unit names date_trunc expects; Trunc compares the same names for SQLite. The whole
  // format must match, ignoring case.
  static std::string DateUnit(const std::string& format) {
    const std::string upper = sys::UpperAscii(format);
    for (const char* day : {"DD", "DDD", "J"})
      if (upper == day) return "day";
    for (const char* month : {"MM", "MON", "MONTH", "RM"})
      if (upper == month) return "month";
    for (const char* year : {"YYYY", "YYY", "YY", "Y", "YEAR", "SYYYY", "SYEAR"})
      if (upper == year) return "year";
    throw OracleError("TRUNC: the format '" + format +
                      "' is not one this store can follow: it takes DD, MM (MON, MONTH) and "
                      "YYYY (YEAR)");
  }

  void ToChar(const std::vector<Out>& arguments, Out& out) {
    Count("TO_CHAR", arguments, 1, 2);
    if (arguments.size() == 1) {
      AddForm(out, dialect_ == Dialect::SQLite ? "CAST($0 AS TEXT)" : "CAST($0 AS text)",
              arguments);
      return;
    }
    std::string mask;
    if (!PlainString(arguments[1].tokens, mask))
      throw OracleError("TO_CHAR: the format must be a quoted text ('DD.MM.YYYY')");
    // The mask is checked for PostgreSQL too, although it is passed on there as written, so both
    // stores accept the same set of formats.
    const std::vector<MaskElement> elements = ReadMask("TO_CHAR", mask);
    if (dialect_ == Dialect::PostgreSQL) {  // PostgreSQL's to_char reads these masks as Oracle
      Add(out, "to_char(");
      Add(out, arguments[0]);
      Add(out, ", ");
      AddString(out, mask);
      Add(out, ")");
      return;
    }
    // strftime for the parts it has; a two-digit year is cut from the four.
    static const char* const kFormats[] = {"%Y", "", "%m", "%d", "%H", "%M", "%S", ""};
    Add(out, "(");
    std::string format;
    bool first = true;
    // Writes the format gathered so far as one strftime call and empties it. first says whether a
    // || has to come before the next piece. 'DD.MM.YY' becomes strftime('%d.%m.', (x)) ||
    // substr(strftime('%Y', (x)), 3, 2).
    const auto flush = [&]() {
      if (format.empty()) return;
      if (!first) Add(out, " || ");
      first = false;
      Add(out, "strftime(");
      AddString(out, format);
      Add(out, ", ");
      Add(out, arguments[0]);
      Add(out, ")");
      format.clear();
    };
    for (const MaskElement& element : elements) {
      if (element.part == MaskPart::ShortYear) {
        flush();
        if (!first) Add(out, " || ");
        first = false;
        Add(out, "substr(strftime('%Y', ");
        Add(out, arguments[0]);
        Add(out, "), 3, 2)");
      } else if (element.part == MaskPart::Literal) {
        // Can go straight into the strftime format: ReadMask lets no % through as a separator, so
        // nothing needs escaping.
        format.push_back(element.literal);
      } else {
        // kFormats is indexed by the enum's value and must keep the order of MaskPart. Its two
        // empty entries belong to the parts handled in the branches above.
        format += kFormats[static_cast<int>(element.part)];
      }
    }
    flush();
    // With no elements in the mask nothing has been written, and the parentheses would be left
    // empty.
    if (first) AddString(out, "");
    Add(out, ")");
  }

  void ToDate(const std::vector<Out>& arguments, Out& out) {
    Count("TO_DATE", arguments, 1, 2);
    std::string mask;
    if (arguments.size() == 1 || !PlainString(arguments[1].tokens, mask)) {
      throw OracleError(
          "TO_DATE: give the format as a quoted text (TO_DATE(text, 'DD.MM.YYYY')); without it "
          "the text is read by the session's NLS_DATE_FORMAT");
    }
    const std::vector<MaskElement> elements = ReadMask("TO_DATE", mask);
    // On PostgreSQL this selects to_timestamp over to_date; on SQLite it decides whether a time of
    // day is written after the date.
    bool time = false;
    for (const MaskElement& element : elements)
      time = time || element.part == MaskPart::Hour || element.part == MaskPart::Minute ||
             element.part == MaskPart::Second;
    if (dialect_ == Dialect::PostgreSQL) {
      // to_date drops the time of day; to_timestamp keeps it (in the
      // session's zone, which the cast takes back off).
      Add(out, time ? "CAST(to_timestamp(" : "to_date(");
      Add(out, arguments[0]);
      Add(out, ", ");
      AddString(out, mask);
      Add(out, time ? ") AS timestamp(0))" : ")");
      return;
    }
    // The parts by their place in a text written at full width.
    int places[7] = {0, 0, 0, 0, 0, 0, 0};
    // Indexed by MaskPart like places; Literal has no entry because the loop below handles it
    // first.
    static const int kWidths[] = {4, 2, 2, 2, 2, 2, 2};
    // Places count from 1, as substr does, which leaves 0 to mean that the part is absent.
    // 'DD.MM.YYYY' puts the day at 1, the month at 4 and the year at 7, so '19.07.2024' is put
    // together as 2024-07-19.
    int place = 1;
    for (const MaskElement& element : elements) {
      if (element.part == MaskPart::Literal) {
        ++place;
        continue;
      }
      if (element.part == MaskPart::ShortYear)
        throw OracleError("TO_DATE: a two-digit year (YY) is not adapted on SQLite: use YYYY");
      places[static_cast<int>(element.part)] = place;
      place += kWidths[static_cast<int>(element.part)];
    }
    const auto index = [](MaskPart part) { return static_cast<int>(part); };
    if (places[index(MaskPart::Year)] == 0 || places[index(MaskPart::Month)] == 0 ||
        places[index(MaskPart::Day)] == 0) {
      throw OracleError("TO_DATE: the format '" + mask + "' needs DD, MM and YYYY on SQLite");
    }
    Add(out, "(");
    // Adds the joining text, then the part cut from the argument. Only time parts can be absent
    // here, since the date parts were checked above; an absent one is written as 00, so a mask
    // that ends in HH24 gives 14:00:00 for 14.
    const auto piece = [&](MaskPart part, const char* before) {
      Add(out, before);
      if (places[index(part)] == 0) {
        AddString(out, "00");
        return;
      }
      Add(out, "substr(");
      Add(out, arguments[0]);
      Add(out, ", " + std::to_string(places[index(part)]) + ", " +
                   std::to_string(kWidths[index(part)]) + ")");
    };
    piece(MaskPart::Year, "");
    piece(MaskPart::Month, " || '-' || ");
    piece(MaskPart::Day, " || '-' || ");
    if (time) {
      piece(MaskPart::Hour, " || ' ' || ");
      piece(MaskPart::Minute, " || ':' || ");
      piece(MaskPart::Second, " || ':' || ");
    }
    Add(out, ")");
  }

  // Oracle counts a start of 0 as 1 and from the end when negative, and
  // gives null for a length below 1.
  void Substr(const std::vector<Out>& arguments, Out& out) {
    Count("SUBSTR", arguments, 2, 3);
    // Scratch for WholeNumber: only the sign test uses it, and the number itself is written from
    // the argument's tokens.
    long long value = 0;
    // A start or length written as a positive number needs none of the guards below, which keeps
    // the usual SUBSTR(x, 1, 3) a plain substr call.
    const bool plain_start = WholeNumber(arguments[1].tokens, value) && value > 0;
    const bool plain_length =
        arguments.size() == 2 || (WholeNumber(arguments[2].tokens, value) && value > 0);
    const bool postgres = dialect_ == Dialect::PostgreSQL;
    // PostgreSQL's substr wants text, while Oracle's takes numbers and dates as well, hence the
    // cast.
    const auto text = [&]() {
      if (postgres) Add(out, "CAST(");
      Add(out, arguments[0]);
      if (postgres) Add(out, " AS text)");
    };
    if (!plain_length) {
      // This CASE encloses the whole substr call and is closed by the END at the bottom, under the
      // same condition.
      Add(out, "(CASE WHEN ");
      Add(out, arguments[2]);
      Add(out, " < 1 THEN NULL ELSE ");
    }
    // PostgreSQL's substr takes whole numbers only; Oracle cuts a fraction off.
    const auto whole = [&](bool open) {
      if (postgres) Add(out, open ? "CAST(trunc(CAST(" : " AS numeric)) AS integer)");
    };
    Add(out, "substr(");
    text();
    Add(out, ", ");
    // whole(true) and whole(false) open and close one cast, so the two calls must stay under the
    // same condition.
    if (!plain_start) whole(true);
    if (plain_start) {
      Add(out, arguments[1]);
    } else {
      Add(out, "(CASE WHEN ");
      Add(out, arguments[1]);
      Add(out, " = 0 THEN 1");
      // PostgreSQL does not count a negative start from the end, so the place is worked out: for
      // 'ABCDE' and -2 it is 5 + -2 + 1 = 4, which gives 'DE'. SQLite's substr counts from the end
      // itself and only needs the start of 0 changed.
      if (postgres) {
        Add(out, " WHEN ");
        Add(out, arguments[1]);
        Add(out, " < 0 THEN length(");
        text();
        Add(out, ") + ");
        Add(out, arguments[1]);
        Add(out, " + 1");
      }
      Add(out, " ELSE ");
      Add(out, arguments[1]);
      Add(out, " END)");
      whole(false);
    }
    if (arguments.size() == 3) {
      Add(out, ", ");
      if (!plain_length) whole(true);
      Add(out, arguments[2]);
      if (!plain_length) whole(false);
    }
    Add(out, ")");
    if (!plain_length) Add(out, " END)");
  }

  // INSTR, LENGTH, UPPER, LOWER.
  void Text(const std::string& name, const std::vector<Out>& arguments, Out& out) {
    const bool postgres = dialect_ == Dialect::PostgreSQL;
    if (name == "INSTR") {
      // Tested before Count so that the longer forms, valid in Oracle, get a message of their own;
      // Count is then left to catch too few arguments.
      if (arguments.size() > 2)
        throw OracleError(
            "INSTR with a start position or an occurrence is not adapted: use "
            "INSTR(text, sought)");
      Count(name, arguments, 2, 2);
      // strpos and instr both take the text first and the sought part second, as Oracle does, so
      // the arguments keep their order.
      Add(out, postgres ? "strpos(CAST(" : "instr(");
      Add(out, arguments[0]);
      Add(out, postgres ? " AS text), CAST(" : ", ");
      Add(out, arguments[1]);
      Add(out, postgres ? " AS text))" : ")");
      return;
    }
    Count(name, arguments, 1, 1);
    if (name == "LENGTH" || postgres) {
      // PostgreSQL's own UPPER and LOWER follow Unicode in a UTF-8 database.
      const std::string function = name == "LENGTH" ? "length(" : sys::LowerAscii(name) + "(";
      Add(out, function);
      // PostgreSQL's length has no form for numbers or dates, which Oracle measures by their text.
      if (postgres && name == "LENGTH") Add(out, "CAST(");
      Add(out, arguments[0]);
      if (postgres && name == "LENGTH") Add(out, " AS text)");
      Add(out, ")");
      return;
    }
    // SQLite's upper and lower change ASCII letters only: the Turkish ones
    // (and the circumflexed vowels Turkish writes) are replaced first, as
    // Oracle's UPPER and LOWER change them (i and ı both to I, İ to i).
    static const std::pair<const char*, const char*> kCapitals[] = {
        {"ç", "Ç"}, {"ğ", "Ğ"}, {"ı", "I"}, {"ö", "Ö"}, {"ş", "Ş"}, {"ü", "Ü"},
        {"â", "Â"}, {"ê", "Ê"}, {"î", "Î"}, {"ô", "Ô"}, {"û", "Û"}};
    const bool upper = name == "UPPER";
    Add(out, upper ? "upper(" : "lower(");
    // One replace( is opened for each pair, and the loop below closes one for each, so both must
    // run over the same table. The first pair ends up innermost, and upper or lower works on the
    // result of them all.
    for (std::size_t count = 0; count < std::size(kCapitals); ++count) Add(out, "replace(");
    Add(out, arguments[0]);
    for (const auto& [small, capital] : kCapitals) {
      Add(out, ", ");
      AddString(out, upper ? small : (std::string_view(capital) == "I" ? "İ" : capital));
      Add(out, ", ");
      AddString(out, upper ? capital : (std::string_view(capital) == "I" ? "i" : small));
      Add(out, ")");
    }
    Add(out, ")");
  }

  Dialect dialect_;
  // Limit in bytes for each token list, applied to an argument's own list as well as to the final
  // one.
  std::size_t room_;
};

}  // namespace

// Text for Oracle comes back unchanged without being lexed. For the other stores it is lexed by
// the target's rules from the start, so the tokens mean what that store will read. Throws
// OracleError when a call cannot be adapted.
std::string RewriteOracleFunctions(const std::string& sql, Dialect dialect) {
  if (dialect == Dialect::Oracle) return sql;
  const Tokens tokens = Lex(sql, dialect);
  Rewriter rewriter(dialect, sql.size() * kMaxGrowth + kMinimumRoom);
  return Join(rewriter.Range(tokens, 0, tokens.size(), 0).tokens);
}

}  // namespace kavrelin::oracle
