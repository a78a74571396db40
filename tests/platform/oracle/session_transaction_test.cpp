// What a session sends the server over a host's day, as data: Oracle cannot
// be reached here, so the sequence of one logon, two report runs and the
// logoff is written out and compared line by line. PostgreSQL and SQLite
// run the same flow against real servers (postgres_integration_test.cpp,
// tests/dmmaindll/postgres_logon_test.cpp).
#include "platform/oracle/session_transaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/oracle/read_only_session.h"

namespace kavrelin::oracle {
namespace {

// Writes each step as the server or the session sees it.
class RecordingChannel final : public ServerChannel {
 public:
  explicit RecordingChannel(Dialect dialect) : dialect_(dialect) {}
  void Send(ServerStep step) override {
    switch (step) {
      case ServerStep::BeginReadOnly:
        for (const std::string& text : ReadOnlySessionSetup(dialect_).transaction_statements)
          lines.push_back(text);
        break;
      case ServerStep::CloseCursors:
        lines.emplace_back("(every open cursor closed)");
        break;
      case ServerStep::Rollback:
        lines.emplace_back("ROLLBACK");
        break;
      case ServerStep::ResetSession:
        lines.emplace_back("(session settings and locks as at logon)");
        break;
    }
  }
  std::vector<std::string> lines;

 private:
  Dialect dialect_;
};

// A host's day on one session: the library's own order of opens.
class Day {
 public:
  explicit Day(Dialect dialect) : channel_(dialect), transaction_(dialect) {
    const ReadOnlySetup setup = ReadOnlySessionSetup(dialect);
    for (const std::string& text : setup.session_statements) channel_.lines.push_back(text);
    if (setup.autocommit_off) channel_.lines.emplace_back("(auto-commit off)");
  }
  // A dataset that reads all its rows at open.
  void Read(const std::string& name) {
    transaction_.BeforeStatement(channel_);
    channel_.lines.push_back("query " + name);
    transaction_.StatementEnded(channel_, fetching_ > 0);
  }
  // An on-demand dataset: its rows keep coming until the run ends.
  void ReadOnDemand(const std::string& name) {
    transaction_.BeforeStatement(channel_);
    channel_.lines.push_back("query " + name + " (on demand)");
    ++fetching_;
  }
  void EndRun(const std::string& why) {
    channel_.lines.push_back("-- " + why);
    transaction_.EndRun(channel_);
    fetching_ = 0;
  }
  void Report(const std::string& member) {
    EndRun("report " + member + " begins");
    for (const char* name : {"Oraitem1", "Ora_SQL", "ora_yetkililer", "ora_ortaklar",
                             "ora_adresler", "ora_telefonlar", "ora_label"})
      Read(name);
    ReadOnDemand("Ora_Parametreler");
    Read("DsRapor");
    EndRun("the preview of " + member + " is closed");
  }
  void LogOn() {
    channel_.lines.emplace_back("-- Connectrpr");
    Read("OraFolder");
    ReadOnDemand("Ora_SqlListesi");
    ReadOnDemand("template");
    Read("ora_tanimlar DEBUG_MODE");
    Read("ora_tanimlar ADRES_PARAMETRE");
    EndRun("the logon ends");
  }
  void LogOff() {
    channel_.lines.emplace_back("-- Kapat");
    transaction_.LogOff(channel_);
  }
  const std::vector<std::string>& Lines() const { return channel_.lines; }
  bool TransactionOpen() const { return transaction_.TransactionOpen(); }

 private:
  RecordingChannel channel_;
  SessionTransaction transaction_;
  int fetching_ = 0;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Each report's reads are in read-only transactions begun after it started;
// none stays open past a dataset read to its end, and at the end of a run
// the cursors still open are closed before the last one is rolled back.
TEST(SessionTransactionTest, OracleDayOfTwoReports) {
  Day day(Dialect::Oracle);
  day.LogOn();
  EXPECT_FALSE(day.TransactionOpen());
  day.Report("1001");
  day.Report("1003");
  day.LogOff();
  const char* const report_lines =
      "SET TRANSACTION READ ONLY\n"
      "query Oraitem1\n"
      "ROLLBACK\n"
      "SET TRANSACTION READ ONLY\n"
      "query Ora_SQL\n"
      "ROLLBACK\n"
      "SET TRANSACTION READ ONLY\n"
      "query ora_yetkililer\n"
      "ROLLBACK\n"
      "SET TRANSACTION READ ONLY\n"
      "query ora_ortaklar\n"
      "ROLLBACK\n"
      "SET TRANSACTION READ ONLY\n"
      "query ora_adresler\n"
      "ROLLBACK\n"
      "SET TRANSACTION READ ONLY\n"
      "query ora_telefonlar\n"
      "ROLLBACK\n"
      "SET TRANSACTION READ ONLY\n"
      "query ora_label\n"
      "ROLLBACK\n"
      "SET TRANSACTION READ ONLY\n"
      "query Ora_Parametreler (on demand)\n"
      "query DsRapor\n";
  EXPECT_EQ(Joined(day.Lines()), std::string("(auto-commit off)\n"
                                             "-- Connectrpr\n"
                                             "SET TRANSACTION READ ONLY\n"
                                             "query OraFolder\n"
                                             "ROLLBACK\n"
                                             "SET TRANSACTION READ ONLY\n"
                                             "query Ora_SqlListesi (on demand)\n"
                                             "query template (on demand)\n"
                                             "query ora_tanimlar DEBUG_MODE\n"
                                             "query ora_tanimlar ADRES_PARAMETRE\n"
                                             "-- the logon ends\n"
                                             "(every open cursor closed)\n"
                                             "ROLLBACK\n"
                                             "-- report 1001 begins\n") +
                                     report_lines +
                                     "-- the preview of 1001 is closed\n"
                                     "(every open cursor closed)\n"
                                     "ROLLBACK\n"
                                     "-- report 1003 begins\n" +
                                     report_lines +
                                     "-- the preview of 1003 is closed\n"
                                     "(every open cursor closed)\n"
                                     "ROLLBACK\n"
                                     "-- Kapat\n"
                                     "(every open cursor closed)\n"
                                     "ROLLBACK\n");
}

// PostgreSQL's sessions are read-only by a session setting; the end of a
// run also makes the session's settings and locks what they were at logon.
// SQLite runs each statement in a transaction of its own: only the cursors
// are closed.
TEST(SessionTransactionTest, TheEndOfARunPerDialect) {
  struct Case {
    Dialect dialect;
    const char* end_of_run;
  };
  const Case cases[] = {
      {Dialect::PostgreSQL,
       "(every open cursor closed)\nROLLBACK\n(session settings and locks as at logon)\n"},
      {Dialect::SQLite, "(every open cursor closed)\n"},
      {Dialect::Other, "(every open cursor closed)\nROLLBACK\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.dialect));
    RecordingChannel channel(test.dialect);
    SessionTransaction transaction(test.dialect);
    transaction.BeforeStatement(channel);
    channel.lines.clear();
    transaction.EndRun(channel);
    EXPECT_EQ(Joined(channel.lines), test.end_of_run);
    channel.lines.clear();
    transaction.EndRun(channel);  // nothing ran since
    EXPECT_EQ(Joined(channel.lines), "");
  }
}

}  // namespace
}  // namespace kavrelin::oracle
