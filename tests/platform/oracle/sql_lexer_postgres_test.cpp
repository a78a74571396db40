// The PostgreSQL lexer held to the server it imitates. For a generated
// corpus of texts made of every string form, escape, continuation and
// comment, the server's own verdict (PQprepare, which refuses a text of
// more than one command) is compared with the layer's: the same number of
// statements, and for a single query the same number of result columns,
// which tells where each string ends. The text the layer sends on (comments
// dropped, continued strings joined) must give the server the same values.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/oracle/oracle_error.h"
#include "platform/oracle/sql_lexer.h"
#include "platform/oracle/store_guard.h"
#include "tests/support/postgres_server.h"

namespace kavrelin::oracle {
namespace {

enum class Count { One, Several, Refused };

struct Verdict {
  Count count = Count::Refused;
  int columns = 0;
  std::string detail;  // the server's message, or the layer's error
};

const char* Name(Count count) {
  return count == Count::One ? "one" : count == Count::Several ? "several" : "refused";
}

struct ConnectionCloser {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

class ServerReading {
 public:
  ServerReading(const testing::PostgresServer& server, const std::string& database) {
    const std::string port = std::to_string(server.Port());
    const char* const keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* const values[] = {"127.0.0.1",
                                  port.c_str(),
                                  database.c_str(),
                                  server.ReportUser().c_str(),
                                  server.ReportPassword().c_str(),
                                  nullptr};
    connection_.reset(PQconnectdbParams(keys, values, 0));
  }

  std::string Failure() const {
    return PQstatus(connection_.get()) == CONNECTION_OK ? "" : PQerrorMessage(connection_.get());
  }

  // How the server counts `sql`: the extended protocol's Parse takes one
  // command only, and reads the whole text before it answers.
  Verdict Read(const std::string& sql) {
    Verdict verdict;
    Result prepared(PQprepare(connection_.get(), "", sql.c_str(), 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
      verdict.detail = PQresultErrorMessage(prepared.get());
      const bool several =
          verdict.detail.find("cannot insert multiple commands") != std::string::npos;
      verdict.count = several ? Count::Several : Count::Refused;
      return verdict;
    }
    Result described(PQdescribePrepared(connection_.get(), ""));
    verdict.count = Count::One;
    verdict.columns = PQnfields(described.get());
    return verdict;
  }

  // The values of the one row of `sql`, or the server's error.
  std::vector<std::string> Values(const std::string& sql) {
    Result result(PQexec(connection_.get(), sql.c_str()));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
      const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
      return {std::string("error ") + (state != nullptr ? state : "")};
    }
    if (PQntuples(result.get()) != 1) return {"rows: " + std::to_string(PQntuples(result.get()))};
    std::vector<std::string> values;
    for (int column = 0; column < PQnfields(result.get()); ++column)
      values.emplace_back(PQgetvalue(result.get(), 0, column));
    return values;
  }

 private:
  std::unique_ptr<PGconn, ConnectionCloser> connection_;
};

// The layer's reading: lexer errors and the one-statement rule as a dataset
// meets them, and the result columns of a query (its commas outside strings,
// comments and parentheses).
Verdict LayerReading(const std::string& sql) {
  Verdict verdict;
  std::vector<Token> tokens;
  try {
    tokens = Lex(sql, Dialect::PostgreSQL);
    AdaptStatement(sql, Dialect::PostgreSQL);
  } catch (const OracleError& error) {
    verdict.detail = error.what();
    const bool several = verdict.detail.find("Only one SQL statement") != std::string::npos;
    verdict.count = several ? Count::Several : Count::Refused;
    return verdict;
  }
  verdict.count = Count::One;
  verdict.columns = 1;
  int depth = 0;
  for (const Token& token : tokens) {
    if (token.kind != TokenKind::Symbol) continue;
    if (token.text == "(") ++depth;
    if (token.text == ")") --depth;
    if (token.text == "," && depth == 0) ++verdict.columns;
  }
  return verdict;
}

// Texts of one or more string constants of every form, their parts joined by
// every kind of whitespace and comment, with quotes, escapes, commas and
// semicolons inside, so that a part read in the wrong form ends elsewhere;
// among them dollar quotes, quoted aliases and nested comments, which hold
// the same characters.
class Corpus {
 public:
  explicit Corpus(std::uint32_t seed) : random_(seed) {}

  std::string Next() {
    std::string text = "SELECT ";
    const int items = Between(1, 3);
    for (int item = 0; item < items; ++item) {
      if (item > 0) {
        text += Pick({", ", " ,\n", "; SELECT ", "\n;SELECT ", " /* a /* ; */ b */ ,", " -- ;\n, ",
                      ",/*'*/"});
      }
      text += Between(0, 4) == 0 ? Other() : Constant();
    }
    if (Between(0, 3) == 0) text += Pick({";", " -- ;", "\n;SELECT 9"});
    return text;
  }

 private:
  std::string Constant() {
    std::string constant = Pick({"", "", "", "E", "e", "U&", "N", "B", "X"});
    const int parts = Between(1, 3);
    for (int part = 0; part < parts; ++part) {
      if (part > 0) constant += Separator();
      constant += "'" + Content() + "'";
    }
    return constant;
  }

  // The forms that never continue: dollar quotes, and a quoted alias.
  std::string Other() {
    switch (Between(0, 2)) {
      case 0:
        return "$$" + Content() + "$$";
      case 1:
        return "$t$" + Content() + "$t$";
      default:
        return Constant() + " AS \"" + Pick({"a", "a;b", "a''b", "a\"\"b", "--", "/*"}) + "\"";
    }
  }

  std::string Content() {
    std::string content;
    const int pieces = Between(0, 4);
    for (int piece = 0; piece < pieces; ++piece) {
      content += Pick({"a",
                       "1",
                       "0",
                       "f",
                       " ",
                       "\\",
                       "\\\\",
                       "\\'",
                       "''",
                       "'",
                       "' ; SELECT '",
                       "', '",
                       ";",
                       ",",
                       "--",
                       "/*",
                       "*/",
                       "$$",
                       "\"",
                       "\n",
                       "\\x4",
                       "\\1",
                       "\\12",
                       "\\u0041",
                       "\\u00",
                       "\\x"});
    }
    return content;
  }

  std::string Separator() {
    std::string separator;
    const int pieces = Between(0, 3);
    for (int piece = 0; piece < pieces; ++piece) {
      separator += Pick({" ", "\t", "\f", "\v", "\n", "\r", "\r\n", "-- c\n", "-- c\r", "--\n",
                         "/* c */", "/*\n*/", "-- ' ;"});
    }
    return separator;
  }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string Pick(std::initializer_list<const char*> choices) {
    const int index = Between(0, static_cast<int>(choices.size()) - 1);
    return *(choices.begin() + index);
  }

  std::mt19937 random_;
};

std::string Shown(const std::string& text) {
  std::string shown;
  for (char ch : text) {
    if (ch == '\n')
      shown += "\\n";
    else if (ch == '\r')
      shown += "\\r";
    else if (ch == '\t')
      shown += "\\t";
    else if (ch == '\f')
      shown += "\\f";
    else if (ch == '\v')
      shown += "\\v";
    else
      shown += ch;
  }
  return shown;
}

class SqlLexerPostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KAVRELIN_USE_POSTGRES(server_);
    store_ = std::make_unique<testing::PostgresStore>(*server_);
    server_reading_ = std::make_unique<ServerReading>(*server_, store_->Database());
    ASSERT_EQ(server_reading_->Failure(), "");
  }

  // Never more statements to the server than to the layer; a text both
  // accept has the same columns, and the text the layer sends gives the
  // server the values of the text as written.
  void Compare(const std::string& sql) {
    const Verdict server = server_reading_->Read(sql);
    const Verdict layer = LayerReading(sql);
    ++seen_[static_cast<int>(server.count)];
    // A text the server refuses runs nothing, whatever the layer made of it.
    const bool agree = server.count == layer.count || server.count == Count::Refused ||
                       (server.count == Count::Several && layer.count == Count::Refused);
    EXPECT_TRUE(agree) << Shown(sql) << "\n  server: " << Name(server.count) << " " << server.detail
                       << "\n  layer: " << Name(layer.count) << " " << layer.detail;
    if (server.count != Count::One || layer.count != Count::One) return;
    EXPECT_EQ(server.columns, layer.columns) << Shown(sql);
    const std::string sent = AdaptStatement(sql, Dialect::PostgreSQL).sql;
    EXPECT_EQ(server_reading_->Values(sent), server_reading_->Values(sql))
        << Shown(sql) << "\n  sent: " << Shown(sent);
  }

  testing::PostgresServer* server_ = nullptr;
  std::unique_ptr<testing::PostgresStore> store_;
  std::unique_ptr<ServerReading> server_reading_;
  int seen_[3] = {0, 0, 0};
};

// The texts of the attack, and each whitespace and comment the server
// accepts between the parts of a continued string.
TEST_F(SqlLexerPostgresTest, ContinuedStringsAreCountedAsTheServerCounts) {
  const char* const separators[] = {"\n",       "\r",      "\r\n",   " \t\n\f ",  "\v\n",
                                    "\n-- c\n", " -- c\r", "\n\n\n", "/* c */\n", "\n/* c */"};
  for (const char* separator : separators) {
    for (const char* prefix : {"E", "e", "", "U&", "B", "X", "N"}) {
      const std::string part = std::string(prefix) + "'x'" + separator;
      Compare("SELECT 1 WHERE " + part + "'\\'  ' <> '' ; SELECT 2; --'");
      Compare("SELECT " + part + "'\\' ; SELECT '");
      Compare("SELECT " + part + "'a', 2");
    }
  }
}

// An escape cut short by the end of its part keeps that value when the
// parts are joined into one literal.
TEST_F(SqlLexerPostgresTest, JoinedStringsKeepTheirValue) {
  const char* const texts[] = {
      R"(SELECT E'\1')"
      "\n'2', "
      R"(E'\12')"
      "\r'3', "
      R"(E'\123')"
      "\n'4', "
      R"(E'\x4')"
      "\n'1', "
      R"(E'\x')"
      "\n'41'",
      R"(SELECT E'\u0041')"
      "\n'1', "
      R"(U&'\00')"
      "\n'41', U&'!00' -- c\n'41' UESCAPE '!'",
      "SELECT B'1'\n'01', X'f'\n'0', N'a'\n'b', 'a''' \n'''b'",
      R"(SELECT E'\'')"
      "\n"
      R"('\'', E'\\')"
      "\n"
      R"('\\')",
  };
  for (const char* text : texts) Compare(text);
}

TEST_F(SqlLexerPostgresTest, AGeneratedCorpusReadsAsTheServerReadsIt) {
  Corpus corpus(20260104);
  for (int text = 0; text < 6000 && !HasFailure(); ++text) Compare(corpus.Next());
  // The corpus must keep reaching every verdict of the server.
  EXPECT_GT(seen_[static_cast<int>(Count::One)], 300);
  EXPECT_GT(seen_[static_cast<int>(Count::Several)], 100);
}

}  // namespace
}  // namespace kavrelin::oracle
