/*
 * Turns (+) conditions into LEFT JOINs by moving lexer tokens about, without building a syntax
 * tree. RewriteOuterJoins cuts a compound query into branches and gives each one with marks its
 * own Rewriter. There HasMarks must come first, since it records the marks that the later steps
 * check and drop. Rewrite then finds the clauses, reads the FROM list, sorts the WHERE conditions
 * by the table they mark, orders the tables and composes the text. The steps share tokens_ and
 * refer to it by index ranges, so tokens_ must not change once it is lexed.
 */
#include "platform/oracle/outer_join_rewriter.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/oracle/oracle_error.h"
#include "platform/oracle/sql_lexer.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

// A half-open range of token indices.
struct Range {
  size_t begin = 0;
  size_t end = 0;
};

// One table of the FROM list. ReadFromItems fills the names, and ReadConjuncts later sets the
// marked state, the dependencies and the conditions.
struct FromItem {
  Range range;
  std::string reference;  // alias, or the table's own name; upper case
  std::string written;    // the same as written in the text
  bool marked = false;
  // References of the other tables its marked conditions mention; they must be joined before this
  // one, or its ON would name a table not yet in scope.
  std::set<std::string> depends_on;
  // Indices into conjuncts_, in WHERE order; these conditions become the ON of this table.
  std::vector<size_t> conjuncts;
};

struct Conjunct {
  Range range;
  std::string marked;  // reference of the table it outer-joins, or ""
};

bool IsBlank(const Token& token) {
  return token.kind == TokenKind::Space || token.kind == TokenKind::Comment;
}

bool IsSymbol(const Token& token, const char* symbol) {
  return token.kind == TokenKind::Symbol && token.text == symbol;
}

bool IsName(const Token& token) {
  return token.kind == TokenKind::Word || token.kind == TokenKind::QuotedName;
}

// The form in which names are compared: kisi and KISI both give KISI, while a quoted name loses
// its quotes but keeps its case, so "Kisi" stays Kisi and matches neither.
std::string NameKey(const Token& token) {
  if (token.kind == TokenKind::QuotedName) {
    return token.text.substr(1, token.text.size() >= 2 ? token.text.size() - 2 : 0);
  }
  return sys::UpperAscii(token.text);
}

[[noreturn]] void Reject(const std::string& message) { throw OracleError(message); }

// The texts of the tokens of `range`, those in `skip` left out, without the
// blanks at both ends. A line comment at the end gets its line break back,
// so whatever the rewrite puts after it starts on a new line and stays code.
std::string TrimmedText(const std::vector<Token>& tokens, Range range,
                        const std::set<size_t>* skip) {
  // Only spaces and skipped tokens are trimmed at the ends. A comment counts as text and is kept.
  auto kept = [&](size_t index) {
    return tokens[index].kind != TokenKind::Space && (skip == nullptr || skip->count(index) == 0);
  };
  size_t first = range.begin;
  while (first < range.end && !kept(first)) ++first;
  size_t last = range.end;
  while (last > first && !kept(last - 1)) --last;
  std::string text;
  for (size_t index = first; index < last; ++index) {
    if (skip == nullptr || skip->count(index) == 0) text += tokens[index].text;
  }
  // Without the line break, "a.x = 1 -- note" followed by " AND b.y = 2" would put the second
  // condition inside the comment.
  if (last > first && IsLineComment(tokens[last - 1])) text += '\n';
  return text;
}

class Rewriter {
 public:
  Rewriter(const std::string& sql, Dialect dialect) : tokens_(Lex(sql, dialect)) {}

  // Besides answering, this fills marks_ and in_mark_. Rewrite relies on both, so it gives a right
  // result only after this call.
  bool HasMarks() {
    FindMarks();
    return !marks_.empty();
  }

  // Each step reads what the one before it stored: the FROM list needs from_, and the conditions
  // need the complete items_ to resolve their qualifiers.
  std::string Rewrite() {
    FindClauses();
    ReadFromItems();
    ReadConjuncts();
    return Compose(JoinOrder());
  }

 private:
  size_t NextSignificant(size_t index) const {
    while (index < tokens_.size() && IsBlank(tokens_[index])) ++index;
    return index;
  }

  // Index before `index` that is not blank, or npos.
  size_t PreviousSignificant(size_t index) const {
    while (index > 0) {
      --index;
      if (!IsBlank(tokens_[index])) return index;
    }
    return std::string::npos;
  }

  // "(" "+" ")" with blanks allowed between them.
  void FindMarks() {
    for (size_t index = 0; index < tokens_.size(); ++index) {
      if (!IsSymbol(tokens_[index], "(")) continue;
      size_t plus = NextSignificant(index + 1);
      if (plus >= tokens_.size() || !IsSymbol(tokens_[plus], "+")) continue;
      size_t close = NextSignificant(plus + 1);
      if (close >= tokens_.size() || !IsSymbol(tokens_[close], ")")) continue;
      marks_.push_back(Range{index, close + 1});
      // Blanks and comments between the parentheses belong to the mark too, so they disappear with
      // it when the text is composed.
      for (size_t inside = index; inside <= close; ++inside) in_mark_.insert(inside);
    }
  }

  bool IsTopLevelKeyword(size_t index, std::initializer_list<const char*> keywords) const {
    for (const char* keyword : keywords) {
      if (IsKeyword(tokens_[index], keyword)) return true;
    }
    return false;
  }

  void FindClauses() {
    const char* const kUnsupported =
        "Outer join (+) is supported only in the WHERE clause of a SELECT over a comma-separated "
        "list of tables";
    size_t first = NextSignificant(0);
    // A text that begins with another word, such as WITH, is refused when it holds a mark.
    if (first >= tokens_.size() || !IsKeyword(tokens_[first], "SELECT")) Reject(kUnsupported);
    int depth = 0;
    size_t from = 0, where = 0, where_end = tokens_.size();
    for (size_t index = first; index < tokens_.size(); ++index) {
      const Token& token = tokens_[index];
      if (IsSymbol(token, "(")) ++depth;
      if (IsSymbol(token, ")")) --depth;
      // Only keywords outside parentheses delimit the clauses: in "SELECT (SELECT x FROM y) FROM
      // t" the inner FROM is at depth 1 and is passed over.
      if (depth != 0) continue;
      // Zero can stand for "not found" because index 0 is at best the SELECT itself, never the
      // FROM or WHERE after it.
      if (from == 0 && IsKeyword(token, "FROM")) {
        from = index;
      } else if (from != 0 && where == 0 && IsKeyword(token, "WHERE")) {
        where = index;
      } else if (where != 0 && where_end == tokens_.size() &&
                 (IsSymbol(token, ";") ||
                  IsTopLevelKeyword(
                      index, {"GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT",
                              "CONNECT", "START", "FOR", "LIMIT", "OFFSET", "FETCH"}))) {
        where_end = index;
      }
    }
    if (from == 0 || where == 0) Reject(kUnsupported);
    for (const Range& mark : marks_) {
      // A mark in the select list, the FROM list or the tail has no condition to move into an ON,
      // so the whole text is refused.
      if (mark.begin <= where || mark.end > where_end) Reject(kUnsupported);
    }
    // Starts at token 0, not at SELECT, so comments ahead of the query are kept.
    select_ = Range{0, from};
    from_ = Range{from + 1, where};
    where_ = Range{where + 1, where_end};
    tail_ = Range{where_end, tokens_.size()};
  }

  // Splits `range` at top-level tokens for which `is_separator` holds.
  template <typename Separator>
  std::vector<Range> Split(Range range, Separator is_separator) const {
    // There is one more part than there are separators, and an empty range still gives one empty
    // part. The separator is asked about tokens at depth 0 only, from left to right, which lets
    // SplitConjuncts pass one that remembers a BETWEEN.
    std::vector<Range> parts;
    int depth = 0;
    size_t start = range.begin;
    for (size_t index = range.begin; index < range.end; ++index) {
      if (IsSymbol(tokens_[index], "(")) ++depth;
      if (IsSymbol(tokens_[index], ")")) --depth;
      if (depth == 0 && is_separator(index)) {
        parts.push_back(Range{start, index});
        start = index + 1;
      }
    }
    parts.push_back(Range{start, range.end});
    return parts;
  }

  void ReadFromItems() {
    const char* const kPlainTables =
        "Outer join (+) needs a FROM list of plain tables, without JOIN or subqueries";
    for (const Range& part :
         Split(from_, [this](size_t index) { return IsSymbol(tokens_[index], ","); })) {
      std::vector<size_t> significant;
      for (size_t index = part.begin; index < part.end; ++index) {
        if (!IsBlank(tokens_[index])) significant.push_back(index);
      }
      // name ( "." name )* [AS] [alias]
      size_t position = 0;
      std::string last_name;
      std::string last_written;
      while (true) {
        // This also refuses an empty entry, as in "a,,b", and one that starts with a parenthesis,
        // which is how a subquery shows itself.
        if (position >= significant.size() || !IsName(tokens_[significant[position]]))
          Reject(kPlainTables);
        if (IsKeyword(tokens_[significant[position]], "JOIN")) Reject(kPlainTables);
        last_name = NameKey(tokens_[significant[position]]);
        last_written = tokens_[significant[position]].text;
        ++position;
        if (position < significant.size() && IsSymbol(tokens_[significant[position]], ".")) {
          ++position;
          continue;
        }
        break;
      }
      if (position < significant.size() && IsKeyword(tokens_[significant[position]], "AS"))
        ++position;
      // Without an alias the last part of the name is the reference: "ADR.KISI" gives KISI, and
      // "ADR.KISI k" gives K with k as its written form. Once there is an alias, the table's own
      // name no longer matches a qualifier.
      std::string reference = last_name;
      std::string written = last_written;
      if (position < significant.size()) {
        if (!IsName(tokens_[significant[position]])) Reject(kPlainTables);
        reference = NameKey(tokens_[significant[position]]);
        written = tokens_[significant[position]].text;
        ++position;
      }
      // JOIN is a word and so passes for an alias. In "a JOIN b" it is taken as one, and the
      // leftover b makes the position differ from the size; an entry that ends in JOIN is caught
      // by the second test.
      if (position != significant.size() || IsKeyword(tokens_[significant.back()], "JOIN")) {
        Reject(kPlainTables);
      }
      for (const FromItem& item : items_) {
        // Qualifiers are resolved by reference alone, so two entries with the same one could not
        // be told apart. A table joined to itself needs different aliases.
        if (item.reference == reference)
          Reject("The table name " + reference + " appears twice in the FROM list");
      }
      items_.push_back(FromItem{part, reference, written, false, {}, {}});
    }
  }

  // The pointer leads into items_ and holds only while that list does not grow, which is the case
  // once ReadFromItems is done.
  FromItem* FindItem(const std::string& reference) {
    for (FromItem& item : items_) {
      if (item.reference == reference) return &item;
    }
    return nullptr;
  }

  // The table qualifier of the column just before a mark: "KISI" in
  // "KISI.KISINO(+)" and in "ADR.KISI.KISINO(+)".
  std::string MarkedQualifier(const Range& mark) const {
    // Walks backwards from the mark over column, dot and qualifier. Only the nearest qualifier is
    // read, so a schema name in front of it plays no part.
    size_t column = PreviousSignificant(mark.begin);
    if (column == std::string::npos || !IsName(tokens_[column])) {
      Reject("Outer join (+) must follow a column");
    }
    size_t dot = PreviousSignificant(column);
    if (dot == std::string::npos || !IsSymbol(tokens_[dot], ".")) {
      Reject("Outer join (+) needs a qualified column (table.column): " + tokens_[column].text);
    }
    size_t qualifier = PreviousSignificant(dot);
    if (qualifier == std::string::npos || !IsName(tokens_[qualifier])) {
      Reject("Outer join (+) needs a qualified column (table.column)");
    }
    return NameKey(tokens_[qualifier]);
  }

  // Qualifiers of every "X.Y" in the range that name a FROM item.
  std::set<std::string> ReferencedTables(const Range& range) {
    std::set<std::string> tables;
    for (size_t index = range.begin; index < range.end; ++index) {
      if (!IsName(tokens_[index])) continue;
      size_t dot = NextSignificant(index + 1);
      if (dot >= range.end || !IsSymbol(tokens_[dot], ".")) continue;
      size_t before = PreviousSignificant(index);
      // A name after a dot is the middle or end of a chain already read from its first name;
      // taking it again could turn a column into a table.
      if (before != std::string::npos && before >= range.begin && IsSymbol(tokens_[before], "."))
        continue;
      // In "ADR.KISI.KISINO" the table is the second name.
      size_t second = NextSignificant(dot + 1);
      size_t second_dot = NextSignificant(second + 1);
      std::string qualifier = NameKey(tokens_[index]);
      if (second < range.end && second_dot < range.end && IsSymbol(tokens_[second_dot], ".") &&
          IsName(tokens_[second])) {
        qualifier = NameKey(tokens_[second]);
      }
      // A qualifier that is not in the FROM list, such as a package name before a function, is no
      // dependency. Keeping it would leave the table waiting for something that is never placed.
      if (FindItem(qualifier) != nullptr) tables.insert(qualifier);
    }
    return tables;
  }

  bool HasTopLevelOr(const Range& range) const {
    int depth = 0;
    for (size_t index = range.begin; index < range.end; ++index) {
      if (IsSymbol(tokens_[index], "(")) ++depth;
      if (IsSymbol(tokens_[index], ")")) --depth;
      if (depth == 0 && IsKeyword(tokens_[index], "OR")) return true;
    }
    return false;
  }

  // An AND at any depth that is not the AND of a BETWEEN.
  bool HasAndBesidesBetween(const Range& range) const {
    // Each BETWEEN pays for one later AND. "x BETWEEN 1 AND 2" raises the count to 1 and brings it
    // back to 0, while the AND in "NOT (a.x = 1 AND b.y(+) = 2)" finds 0 and gives true.
    int betweens = 0;
    for (size_t index = range.begin; index < range.end; ++index) {
      if (IsKeyword(tokens_[index], "BETWEEN")) ++betweens;
      if (!IsKeyword(tokens_[index], "AND")) continue;
      if (betweens == 0) return true;
      --betweens;
    }
    return false;
  }

  bool Contains(const Range& range, const char* keyword) const {
    for (size_t index = range.begin; index < range.end; ++index) {
      if (IsKeyword(tokens_[index], keyword)) return true;
    }
    return false;
  }

  // The conditions joined by AND in `range`, which has no OR at its top
  // level. A condition that is a parenthesised AND of its own, as in
  // "(k.no = :v and o.no(+) = k.no)", is split too: Oracle reads its parts
  // one by one, so a filter on another table never goes into an ON.
  void SplitConjuncts(Range range, std::vector<Range>& conjuncts) const {
    bool in_between = false;
    // In "a.x BETWEEN 1 AND 5 AND b.y(+) = 2" the first AND only clears the flag and the second
    // one splits. The flag lives across calls, so the tokens must come in order.
    auto is_and = [this, &in_between](size_t index) {
      if (IsKeyword(tokens_[index], "BETWEEN")) in_between = true;
      if (!IsKeyword(tokens_[index], "AND")) return false;
      if (in_between) {
        in_between = false;  // the AND of BETWEEN x AND y
        return false;
      }
      return true;
    };
    for (const Range& part : Split(range, is_and)) {
      const size_t open = NextSignificant(part.begin);
      const size_t close = PreviousSignificant(part.end);
      const Range inside{open + 1, close};
      // A group is one pair of parentheses around the whole part. "(a) = (b)" is not one, as the
      // first parenthesis closes early, and "(a OR b)" stays whole because its parentheses must
      // survive when it is joined to others by AND.
      const bool group = open < part.end && close != std::string::npos &&
                         NextSignificant(open + 1) < close && IsSymbol(tokens_[open], "(") &&
                         IsSymbol(tokens_[close], ")") && ClosingParenthesis(open) == close &&
                         !HasTopLevelOr(inside);
      if (group) {
        SplitConjuncts(inside, conjuncts);
      } else {
        conjuncts.push_back(part);
      }
    }
  }

  // The ")" that closes the "(" at `open`, or npos.
  size_t ClosingParenthesis(size_t open) const {
    int depth = 0;
    for (size_t index = open; index < tokens_.size(); ++index) {
      if (IsSymbol(tokens_[index], "(")) ++depth;
      if (IsSymbol(tokens_[index], ")") && --depth == 0) return index;
    }
    return std::string::npos;
  }

  void ReadConjuncts() {
    const char* const kUnderOr = "Outer join (+) is not allowed in an operand of OR or IN";
    // This refuses the whole WHERE, even if the mark is in only one operand: the clause is taken
    // apart at its ANDs, and a top-level OR binds more loosely than they do.
    if (HasTopLevelOr(where_)) Reject(kUnderOr);
    std::vector<Range> ranges;
    SplitConjuncts(where_, ranges);
    for (const Range& range : ranges) {
      Conjunct conjunct{range, ""};
      for (const Range& mark : marks_) {
        if (mark.begin < range.begin || mark.end > range.end) continue;
        std::string qualifier = MarkedQualifier(mark);
        if (FindItem(qualifier) == nullptr) {
          Reject("Outer join (+) names a table that is not in the FROM list: " + qualifier);
        }
        // Several marks in one condition are fine while they name the same table, as in "o.a(+) =
        // o.b(+)". The condition can go into a single ON, so a second table is refused.
        if (!conjunct.marked.empty() && conjunct.marked != qualifier) {
          Reject("A condition may outer-join only one table: " + conjunct.marked + " and " +
                 qualifier);
        }
        conjunct.marked = qualifier;
      }
      if (!conjunct.marked.empty()) {
        // Looks at any depth, so it also catches an OR inside parentheses, which the check on the
        // whole WHERE passes over.
        if (Contains(range, "OR") || Contains(range, "IN")) Reject(kUnderOr);
        if (Contains(range, "SELECT")) Reject("A column may not be outer-joined to a subquery");
        // An AND left inside a marked condition (NOT (a AND b(+)), say) would
        // carry its other operand into the ON: refused, like OR.
        if (HasAndBesidesBetween(range)) {
          Reject(
              "Outer join (+) is not allowed beside AND inside an expression, as in NOT (a AND b)");
        }
        FromItem& item = *FindItem(conjunct.marked);
        item.marked = true;
        // "o.no(+) = k.no" makes O depend on K. The marked table is left out of its own set, since
        // it would otherwise wait for itself and never be placed.
        for (const std::string& table : ReferencedTables(range)) {
          if (table != conjunct.marked) item.depends_on.insert(table);
        }
        // The size is the index this condition gets from the push_back below, so the two must stay
        // in this order.
        item.conjuncts.push_back(conjuncts_.size());
      }
      conjuncts_.push_back(conjunct);
    }
  }

  // Unmarked tables in their order, then marked ones as their dependencies
  // are placed.
  std::vector<const FromItem*> JoinOrder() const {
    std::vector<const FromItem*> order;
    std::set<std::string> placed;
    for (const FromItem& item : items_) {
      if (!item.marked) {
        order.push_back(&item);
        placed.insert(item.reference);
      }
    }
    // The first table of the new FROM is written without JOIN or ON, so it must be an unmarked
    // one.
    if (order.empty()) Reject("Outer join (+) leaves no table that is not outer-joined");
    std::vector<const FromItem*> pending;
    for (const FromItem& item : items_) {
      if (item.marked) pending.push_back(&item);
    }
    while (!pending.empty()) {
      // Takes the first table in FROM order that has all its dependencies placed. For "c, b, a",
      // where c depends on b and b on a, the order starts as a; c must wait, b is placed, then c.
      auto ready = std::find_if(pending.begin(), pending.end(), [&placed](const FromItem* item) {
        return std::all_of(
            item->depends_on.begin(), item->depends_on.end(),
            [&placed](const std::string& table) { return placed.count(table) != 0; });
      });
      // When none is ready, the remaining tables wait for one another in a circle. Otherwise each
      // round places one table, so the loop ends.
      if (ready == pending.end()) Reject("Two tables cannot be outer-joined to each other");
      order.push_back(*ready);
      placed.insert((*ready)->reference);
      pending.erase(ready);
    }
    return order;
  }

  // The tokens of a range, marks dropped, blanks at both ends trimmed.
  std::string Text(const Range& range) const { return TrimmedText(tokens_, range, &in_mark_); }

  // A bare "*" in the select list: Oracle gives the columns of every table in
  // FROM order, which the new join order would change; "a.*, b.*, ..." in
  // the old order keeps them.
  std::string SelectText(const std::vector<const FromItem*>& order) const {
    // Both lists have the same length, so comparing addresses place by place shows whether a table
    // moved.
    bool reordered = false;
    for (size_t index = 0; index < order.size(); ++index)
      reordered |= order[index] != &items_[index];
    if (!reordered) return Text(select_);
    std::string qualified;
    for (const FromItem& item : items_) {
      if (!qualified.empty()) qualified += ", ";
      // Uses the name as written, because the upper-case reference of an unquoted name or the
      // stripped form of a quoted one might not be what the database expects.
      qualified += item.written;
      qualified += ".*";
    }
    std::vector<Token> select;
    int depth = 0;
    for (size_t index = select_.begin; index < select_.end; ++index) {
      const Token& token = tokens_[index];
      if (IsSymbol(token, "(")) ++depth;
      if (IsSymbol(token, ")")) --depth;
      size_t before = PreviousSignificant(index);
      // The token before the star decides: "count(*)" is at depth 1, "k.*" follows a dot and "a.x
      // * 2" follows a name, so all of these stay. With "o, k" reordered to k, o, "SELECT *"
      // becomes "SELECT o.*, k.*".
      const bool bare_star =
          depth == 0 && IsSymbol(token, "*") && before != std::string::npos &&
          (IsSymbol(tokens_[before], ",") || IsKeyword(tokens_[before], "SELECT") ||
           IsKeyword(tokens_[before], "DISTINCT") || IsKeyword(tokens_[before], "ALL"));
      select.push_back(bare_star ? Token{TokenKind::Symbol, qualified} : token);
    }
    // Nothing has to be skipped, since FindClauses has refused marks ahead of the WHERE.
    return TrimmedText(select, Range{0, select.size()}, nullptr);
  }

  // "SELECT k.ad FROM o, k WHERE o.no(+) = k.no AND k.x = 1" becomes "SELECT k.ad FROM k LEFT JOIN
  // o ON o.no = k.no WHERE k.x = 1": O waits for K, the marked condition moves to the ON and the
  // other stays behind.
  std::string Compose(const std::vector<const FromItem*>& order) const {
    std::string sql = SelectText(order) + " FROM ";
    for (size_t index = 0; index < order.size(); ++index) {
      const FromItem& item = *order[index];
      if (index > 0) sql += item.marked ? " LEFT JOIN " : " CROSS JOIN ";
      sql += Text(item.range);
      if (!item.marked) continue;
      sql += " ON ";
      // A table is marked only together with a condition of its own, so the ON is never left
      // empty.
      for (size_t position = 0; position < item.conjuncts.size(); ++position) {
        if (position > 0) sql += " AND ";
        sql += Text(conjuncts_[item.conjuncts[position]].range);
      }
    }
    // Stays empty when every condition has moved into an ON, and the result then has no WHERE at
    // all.
    std::string where;
    for (const Conjunct& conjunct : conjuncts_) {
      if (!conjunct.marked.empty()) continue;
      where += where.empty() ? " WHERE " : " AND ";
      where += Text(conjunct.range);
    }
    sql += where;
    std::string tail = Text(tail_);
    if (!tail.empty()) sql += " " + tail;
    return sql;
  }

  std::vector<Token> tokens_;
  std::vector<Range> marks_;
  // The index of each token belonging to a mark; Text leaves these out.
  std::set<size_t> in_mark_;
  Range select_, from_, where_, tail_;
  std::vector<FromItem> items_;
  std::vector<Conjunct> conjuncts_;
};

}  // namespace

namespace {

// The texts of the branches of a compound query (UNION, INTERSECT, MINUS,
// EXCEPT at the top level) and the operators between them.
void SplitCompound(const std::string& sql, Dialect dialect, std::vector<std::string>& branches,
                   std::vector<std::string>& operators) {
  std::vector<Token> tokens = Lex(sql, dialect);
  std::string branch;
  int depth = 0;
  for (size_t index = 0; index < tokens.size(); ++index) {
    const Token& token = tokens[index];
    if (IsSymbol(token, "(")) ++depth;
    if (IsSymbol(token, ")")) --depth;
    const bool set_operator =
        depth == 0 && (IsKeyword(token, "UNION") || IsKeyword(token, "INTERSECT") ||
                       IsKeyword(token, "MINUS") || IsKeyword(token, "EXCEPT"));
    // A set operator inside parentheses has a depth above 0 and stays in its branch as ordinary
    // text.
    if (!set_operator) {
      branch += token.text;
      continue;
    }
    std::string op = token.text;
    size_t next = index + 1;
    while (next < tokens.size() && IsBlank(tokens[next])) ++next;
    if (next < tokens.size() &&
        (IsKeyword(tokens[next], "ALL") || IsKeyword(tokens[next], "DISTINCT"))) {
      op += " " + tokens[next].text;
      // Moves past ALL or DISTINCT, which now belongs to the operator; otherwise the next branch
      // would begin with it and be refused for not starting with SELECT. Blanks and comments
      // between the two words are dropped.
      index = next;
    }
    branches.push_back(branch);
    operators.push_back(op);
    branch.clear();
  }
  // The last branch has no operator after it, so there is one more branch than operators.
  // RewriteOuterJoins counts on this when it puts them together again.
  branches.push_back(branch);
}

}  // namespace

std::string RewriteOuterJoins(const std::string& sql, Dialect dialect) {
  // A mark holds a "+": a text without one (most) is not lexed for marks.
  if (sql.find('+') == std::string::npos || !Rewriter(sql, dialect).HasMarks()) return sql;
  std::vector<std::string> branches;
  std::vector<std::string> operators;
  SplitCompound(sql, dialect, branches, operators);
  std::string result;
  for (size_t index = 0; index < branches.size(); ++index) {
    if (index > 0) result += " " + operators[index - 1] + " ";
    // A fresh Rewriter lexes the branch alone, so its indices, marks and FROM list are independent
    // of the other branches. The same table may therefore occur in several of them.
    Rewriter branch(branches[index], dialect);
    if (branch.HasMarks()) {
      result += branch.Rewrite();
    } else {
      const std::vector<Token> tokens = Lex(branches[index], dialect);
      // A branch without marks is only trimmed, but that also restores the line break after a
      // closing line comment, which would otherwise swallow the next operator.
      result += TrimmedText(tokens, Range{0, tokens.size()}, nullptr);
    }
  }
  return result;
}

}  // namespace kavrelin::oracle
