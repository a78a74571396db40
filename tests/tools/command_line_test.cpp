// The kavrelin command's own answers, run as a program: wrong command lines
// in one line with a hint and the usage exit code, --version and help, and
// the report account settings changed step by step as the README's
// installation does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kavrelin_version.h"
#include "tests/support/fifo_reader_watch.h"
#include "tests/support/test_files.h"

namespace kavrelin {
namespace {

namespace fs = std::filesystem;

// The runs of one test share a settings file through KAVRELIN_SETTINGS, so a later call sees what
// an earlier one stored, while other tests start without it. Each run overwrites the captured
// output, so Stdout and Stderr answer for the latest Run only.
class CommandLineTest : public ::testing::Test {
 protected:
  // Only the path is set here; no file is made, so the first config call starts from nothing.
  void SetUp() override { settings_ = folder_ / "settings"; }

  // Runs kavrelin with arguments (shell words) and environment (env's
  // words before it), standard input from input; the exit code.
  int Run(const std::string& arguments, const std::string& input = "",
          const std::string& environment = "") {
    // The caller's words come first because env takes options such as -u before its assignments.
    // The quotes keep the path one shell word.
    return testing::RunProgram(folder_.Path(), KAVRELIN_TOOL, arguments,
                               environment + " KAVRELIN_SETTINGS='" + settings_.string() + "'",
                               input);
  }
  std::string Stdout() { return folder_.Read("stdout"); }
  std::string Stderr() { return folder_.Read("stderr"); }

  // The default folder name is taken while the fixture is built, when the running test is already
  // known.
  testing::TestFolder folder_{KAVRELIN_TEST_FOLDER};
  fs::path settings_;
};

TEST_F(CommandLineTest, WrongUsesAreOneLineWithAHintAndTheUsageCode) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"", "usage: kavrelin <command>"},
      {"nosuch", "kavrelin: unknown command 'nosuch' (see kavrelin --help)"},
      {"help nosuch", "kavrelin: unknown command 'nosuch'"},
      {"report --x", "kavrelin report: unknown option --x (see kavrelin report --help)\n"},
      {"report --member 1 --sql 1", "kavrelin report: --item is required (see"},
      {"report --member 1 --sql x --item 1", "--sql needs a whole number, not 'x'"},
      {"report --member 1 --sql 1 --item 1 --out", "kavrelin report: --out needs a value"},
      {"report --member 1 --sql 1 --item 1 --out a.doc", "--out must name a .pdf, .png or .txt"},
      {"report --member 1 --member 2 --sql 1 --item 1", "use 'kavrelin render' for a list"},
      {"report --member 1 --sql 1 --item 1 extra", "unexpected argument 'extra'"},
      {"report --member 1 --sql 1 --item 1 --printer Q",
       "--printer, --copies and --pages go "
       "with --print"},
      {"report --member 1 --sql 1 --item 1 --print --copies 0", "--copies needs a number from 1"},
      {"report --member 1 --sql 1 --item 1 --print --copies x", "--copies needs a whole number"},
      {"report --member 1 --sql 1 --item 1 --print --pages 3-1",
       "--pages: the pages \"3-1\" are not a list such as 1-3,5"},
      {"report --member 1 --sql 1 --item 1 --print --out a.txt", "--out must name a .pdf file"},
      {"render --member 1 --sql 1 --item 1 --print", "unknown option --print"},
      {"render --members /nonexistent --sql 1 --item 1",
       "cannot read the member list /nonexistent: No such file or directory"},
      {"render --member 1 --sql 1 --item 1 --library x", "unknown option --library"},
      {"config", "kavrelin config: nothing to change"},
      {"config --show --user x", "--user excludes --show"},
      {"config --password-stdin --clear-password", "excludes"},
      {"config --bogus=1", "unknown option --bogus"},
      {"config --user ''", "kavrelin config: --user needs a user name"},
      {"config --user '  ' --clear-password", "kavrelin config: --user needs a user name"},
      {"template", "kavrelin template: a verb is needed"},
      {"template --member 5", "kavrelin template: a verb is needed"},
      {"template frob store 1", "unknown verb 'frob'"},
      {"template export store x f", "not an item id: x"},
      {"template export store 1", "export needs STORE ITEM_ID FILE"},
      {"store", "usage: kavrelin store init DIR"},
      {"store init", "usage: kavrelin store init DIR"},
  };
  for (const Case& use : cases) {
    EXPECT_EQ(Run(use.arguments), 2) << use.arguments << "\n" << Stderr();
    const std::string error = Stderr();
    EXPECT_NE(error.find(use.message), std::string::npos) << use.arguments << "\n" << error;
    if (std::string(use.arguments).find(' ') != std::string::npos) {
      EXPECT_LE(std::count(error.begin(), error.end(), '\n'), 1) << use.arguments << "\n" << error;
    }
  }
}

TEST_F(CommandLineTest, HelpAndVersion) {
  ASSERT_EQ(Run("--version"), 0);
  // The whole output is compared, so an extra line would fail. The version comes from the build's
  // header and needs no edit here.
  EXPECT_EQ(Stdout(), std::string("kavrelin ") + KAVRELIN_VERSION + "\n");
  ASSERT_EQ(Run("help report"), 0);
  EXPECT_NE(Stdout().find("usage: kavrelin report"), std::string::npos);
  EXPECT_NE(Stdout().find("exit codes:"), std::string::npos);
  ASSERT_EQ(Run("render --help"), 0);
  EXPECT_NE(Stdout().find("made N of M"), std::string::npos);
  ASSERT_EQ(Run("help"), 0);
  EXPECT_NE(Stdout().find("4  an output file was not written"), std::string::npos);
}

// The README's installation, steps 3 and 4 in order, then more: each call
// changes what it is given and keeps the rest.
TEST_F(CommandLineTest, ConfigChangesOnlyWhatItIsGiven) {
  ASSERT_EQ(Run("config --user Rapor2 --password-stdin", "s3cret\r\n"), 0) << Stderr();
  ASSERT_EQ(Run("config --log-file=/var/log/kavrelin.log"), 0) << Stderr();
  ASSERT_EQ(Run("config --show"), 0) << Stderr();
  EXPECT_NE(Stdout().find("ReportUserName  Rapor2"), std::string::npos) << Stdout();
  EXPECT_NE(Stdout().find("ReportPassword  set"), std::string::npos) << Stdout();
  EXPECT_NE(Stdout().find("LogFile         /var/log/kavrelin.log"), std::string::npos);
  EXPECT_EQ(Stdout().find("s3cret"), std::string::npos);
  std::string file = testing::ReadFileOrEmpty(settings_);
  EXPECT_NE(file.find("ReportPassword=s3cret\n"), std::string::npos) << file;
  struct stat status {};
  ASSERT_EQ(stat(settings_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // A log file in a folder that is not there is stored, with a warning.
  ASSERT_EQ(Run("config --log-file=/nonexistent-folder/kavrelin.log"), 0) << Stderr();
  EXPECT_NE(Stderr().find("warning: the folder /nonexistent-folder does not exist"),
            std::string::npos)
      << Stderr();

  // A change of the user or of the password keeps the log file (and each
  // keeps the other).
  ASSERT_EQ(Run("config --user Rapor"), 0);
  ASSERT_EQ(Run("config --password-stdin", "s3cret\n"), 0);
  file = testing::ReadFileOrEmpty(settings_);
  EXPECT_NE(file.find("LogFile=/nonexistent-folder/kavrelin.log\n"), std::string::npos) << file;
  EXPECT_NE(file.find("ReportUserName=Rapor\n"), std::string::npos) << file;
  ASSERT_EQ(Run("config --no-log-file"), 0);
  file = testing::ReadFileOrEmpty(settings_);
  EXPECT_NE(file.find("ReportUserName=Rapor\n"), std::string::npos) << file;
  EXPECT_NE(file.find("ReportPassword=s3cret\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("LogFile"), std::string::npos) << file;
  ASSERT_EQ(Run("config --clear-password"), 0);
  ASSERT_EQ(Run("config --show"), 0);
  EXPECT_NE(Stdout().find("ReportPassword  not set"), std::string::npos) << Stdout();
  // A refused call changes nothing.
  EXPECT_EQ(Run("config"), 2);
  EXPECT_NE(testing::ReadFileOrEmpty(settings_).find("ReportUserName=Rapor\n"), std::string::npos);
}

// --query-timeout stores what a logon accepts (the library's own reader of
// QueryTimeout judges it), in place of the old line, the others kept; what
// a logon would refuse is refused here and changes nothing.
TEST_F(CommandLineTest, ConfigQueryTimeoutStoresOnlyWhatALogonAccepts) {
  const std::string before =
      "# by hand\nReportUserName=Rapor2\nQueryTimeout=9\nLogFile=/tmp/k.log\n";
  std::ofstream(settings_) << before;
  fs::permissions(settings_, fs::perms::owner_read | fs::perms::owner_write);
  struct Good {
    const char* given;
    const char* stored;
  };
  for (const Good& value : std::vector<Good>{
           {"0", "0"}, {"20", "20"}, {" 45 ", "45"}, {"007", "7"}, {"2147483", "2147483"}}) {
    ASSERT_EQ(Run(std::string("config --query-timeout '") + value.given + "'"), 0)
        << value.given << "\n"
        << Stderr();
    EXPECT_EQ(testing::ReadFileOrEmpty(settings_),
              std::string("# by hand\nReportUserName=Rapor2\nQueryTimeout=") + value.stored +
                  "\nLogFile=/tmp/k.log\n")
        << value.given;
    struct stat status {};
    ASSERT_EQ(stat(settings_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(Run("config --show"), 0) << Stderr();
    EXPECT_NE(Stdout().find(std::string("  QueryTimeout    ") + value.stored + "\n"),
              std::string::npos)
        << Stdout();
  }
  const std::string kept = testing::ReadFileOrEmpty(settings_);
  for (const char* given : {"-1", "2147484", "99999999999", "x", "1.5", "1e3", "20s", " "}) {
    EXPECT_EQ(Run(std::string("config --query-timeout='") + given + "'"), 2) << given;
    EXPECT_NE(Stderr().find("kavrelin config: --query-timeout: setting QueryTimeout must be a "
                            "whole number of seconds from 0 (no limit) to 2147483"),
              std::string::npos)
        << given << "\n"
        << Stderr();
    EXPECT_EQ(testing::ReadFileOrEmpty(settings_), kept) << given;
  }
  EXPECT_EQ(Run("config --query-timeout"), 2);
  EXPECT_NE(Stderr().find("--query-timeout needs a value"), std::string::npos) << Stderr();
  // Without the setting, --show says the default.
  fs::remove(settings_);
  ASSERT_EQ(Run("config --show"), 0) << Stderr();
  EXPECT_NE(Stdout().find("  QueryTimeout    (not set: 300)\n"), std::string::npos) << Stdout();
}

TEST_F(CommandLineTest, ConfigRefusesAFileOthersCanReadAndAHomeless) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // permissions change and the program starts.
  std::ofstream(settings_) << "ReportPassword=x\n";
  // This replaces the mode with 0640, whatever the umask gave: one group bit more than the 0600
  // expected of a file config writes.
  fs::permissions(settings_,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The arguments are valid, so the code is 5 and not the 2 of a wrong command line.
  EXPECT_EQ(Run("config --user x"), 5);
  EXPECT_NE(Stderr().find("readable by others"), std::string::npos) << Stderr();
  EXPECT_EQ(testing::ReadFileOrEmpty(settings_), "ReportPassword=x\n");

  // With no settings path, and HOME and XDG_CONFIG_HOME taken away by env, no place for the file
  // is left.
  settings_ = "";
  EXPECT_EQ(Run("config --user x", "", "-u HOME -u XDG_CONFIG_HOME"), 5);
  EXPECT_NE(Stderr().find("HOME is not set"), std::string::npos) << Stderr();
  // The path is relative to the working directory, which the program inherits from this test: a
  // missing HOME must not end in a settings file there.
  EXPECT_FALSE(fs::exists(".config/kavrelin/settings"));
}

// store init says where its data source belongs and, asked, writes it
// there once: a file that already names it is left alone, and no store is
// built then.
TEST_F(CommandLineTest, StoreInitWritesItsDataSourceWhereItIsTold) {
  const std::string odbc_ini = (folder_ / "user-odbc.ini").string();
  const std::string environment =
      "ODBCINI='" + odbc_ini + "' ODBCSYSINI='" + folder_.String() + "'";
  ASSERT_EQ(Run("store init '" + (folder_ / "first").string() + "'", "", environment), 0)
      << Stderr();
  EXPECT_NE(Stdout().find("ODBC data source, for " + folder_.String() +
                          "/odbc.ini (system-wide) or " + odbc_ini + " (this user's)"),
            std::string::npos)
      << Stdout();
  EXPECT_FALSE(fs::exists(odbc_ini));
  ASSERT_EQ(
      Run("store init '" + (folder_ / "second").string() + "' --write-dsn user", "", environment),
      0)
      << Stderr();
  EXPECT_NE(Stdout().find("ODBC data source added to " + odbc_ini), std::string::npos) << Stdout();
  const std::string written = testing::ReadFileOrEmpty(odbc_ini);
  EXPECT_EQ(written.rfind("[KavrelinDemo]\n", 0), 0u) << written;
  EXPECT_NE(written.find("/second/rapor.db\n"), std::string::npos) << written;
  EXPECT_NE(written.find("StepAPI     = 1\n"), std::string::npos) << written;
  EXPECT_EQ(
      Run("store init '" + (folder_ / "third").string() + "' --write-dsn user", "", environment),
      5);
  EXPECT_NE(Stderr().find(odbc_ini + " already names the data source KavrelinDemo"),
            std::string::npos)
      << Stderr();
  EXPECT_EQ(testing::ReadFileOrEmpty(odbc_ini), written);
  EXPECT_FALSE(fs::exists(folder_ / "third" / "rapor.db"));
  ASSERT_EQ(
      Run("store init '" + (folder_ / "fourth").string() + "' --write-dsn system", "", environment),
      0)
      << Stderr();
  EXPECT_NE(testing::ReadFileOrEmpty(folder_ / "odbc.ini").find("[KavrelinDemo]"),
            std::string::npos);
  EXPECT_EQ(Run("store init '" + (folder_ / "fifth").string() + "' --write-dsn elsewhere", "",
                environment),
            2);
}

// What cannot be a password is refused with why and changes nothing; a
// byte order mark is read as what it says.
TEST_F(CommandLineTest, ConfigPasswordStdinRefusesWhatCannotBeAPassword) {
  ASSERT_EQ(Run("config --password-stdin", "eski\n"), 0) << Stderr();
  const std::string kept = testing::ReadFileOrEmpty(settings_);
  const struct {
    std::string input;
    const char* why;
  } refused[] = {
      {std::string("giz\0li\n", 7), "holds a NUL character"},
      {std::string(1, '\0'), "holds a NUL character"},
      {"\n", "is empty (to remove the password, use --clear-password)"},
      {"", "is missing"},
      {std::string(1 << 20, 'p'), "is longer than 1024 bytes"},
  };
  for (const auto& entry : refused) {
    EXPECT_EQ(Run("config --password-stdin", entry.input), 2) << entry.why;
    EXPECT_NE(Stderr().find("kavrelin config: --password-stdin: the password on standard input " +
                            std::string(entry.why)),
              std::string::npos)
        << Stderr();
    EXPECT_EQ(testing::ReadFileOrEmpty(settings_), kept) << entry.why;
  }
  ASSERT_EQ(Run("config --password-stdin", std::string("\xFF\xFEy\0e\0n\0i\0\r\0\n\0", 14)), 0)
      << Stderr();
  EXPECT_NE(testing::ReadFileOrEmpty(settings_).find("ReportPassword=yeni\n"), std::string::npos);
}

// A FIFO where the settings or the answers file should be is refused at
// once: opening it would wait for a writer that never comes.
TEST_F(CommandLineTest, AFifoInPlaceOfAFileIsRefusedAtOnce) {
  int code = -1;
  EXPECT_FALSE(testing::BlocksOnFifo(settings_.string(), [&] { code = Run("config --user x"); }));
  EXPECT_EQ(code, 5);
  EXPECT_NE(Stderr().find("is not a regular file"), std::string::npos) << Stderr();
  const std::string answers = (folder_ / "answers.json").string();
  EXPECT_FALSE(testing::BlocksOnFifo(answers, [&] {
    code = Run("report --member 1001 --sql 1 --item 1 --answers '" + answers + "'");
  }));
  EXPECT_EQ(code, 2);
  EXPECT_NE(Stderr().find("not a regular file"), std::string::npos) << Stderr();
}

// The files the library reads by itself are no different: a FIFO named as
// the registry file is refused at once, and a FIFO named as the log file
// (nothing reads it) costs the log line, not the run. A member list is the
// user's own input and may come through a pipe (a list made by another
// command): it is read as it comes.
TEST_F(CommandLineTest, AFifoAsTheRegistryOrLogFileIsRefusedAtOnceAMemberListPipeIsRead) {
  int code = -1;
  const std::string members = (folder_ / "members.txt").string();
  ASSERT_EQ(mkfifo(members.c_str(), 0600), 0);
  // The writer waits for a reader for a few seconds only, so a command that
  // refuses the pipe fails the test instead of leaving it hanging.
  std::thread writer([&] {
    for (int tries = 0; tries < 250; ++tries) {
      const int end = open(members.c_str(), O_WRONLY | O_NONBLOCK);
      if (end >= 0) {
        fcntl(end, F_SETFL, 0);
        const std::string list = "# from another command\n1001\n";
        EXPECT_EQ(write(end, list.data(), list.size()), static_cast<ssize_t>(list.size()));
        close(end);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  code = Run("render --members '" + members + "' --sql 1 --item 1", "",
             "KAVRELIN_REGISTRY='" + (folder_ / "absent.reg").string() + "'");
  writer.join();
  unlink(members.c_str());
  EXPECT_EQ(code, 1) << Stderr();  // the list was read; the logon then fails
  EXPECT_NE(Stderr().find("The system cannot find the file specified"), std::string::npos)
      << Stderr();

  const std::string registry = (folder_ / "registry.reg").string();
  EXPECT_FALSE(testing::BlocksOnFifo(registry, [&] {
    code = Run("render --member 1001 --sql 1 --item 1", "", "KAVRELIN_REGISTRY='" + registry + "'");
  }));
  EXPECT_EQ(code, 1);
  EXPECT_NE(Stderr().find(registry + " is not a regular file"), std::string::npos) << Stderr();

  // The log file: a writer's open() waits for a reader, so the watch here
  // reads, and the run is let go if it was holding the FIFO.
  const std::string log = (folder_ / "kavrelin.log").string();
  ASSERT_EQ(Run("config --user Rapor --log-file '" + log + "'"), 0) << Stderr();
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::atomic<bool> blocked{false};
  std::thread watch([&] {
    for (int waited = 0; waited < 60 && !done; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (!done) {
      blocked = true;
      const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
      char drained[4096];
      while (reader >= 0 && !done && read(reader, drained, sizeof drained) >= 0) {
      }
      if (reader >= 0) close(reader);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  code = Run("render --member 1001 --sql 1 --item 1", "",
             "KAVRELIN_REGISTRY='" + (folder_ / "absent.reg").string() + "'");
  done = true;
  watch.join();
  EXPECT_FALSE(blocked);
  EXPECT_EQ(code, 1);
  EXPECT_NE(Stderr().find("the log file " + log + " cannot be written"), std::string::npos)
      << Stderr();
}

}  // namespace
}  // namespace kavrelin
