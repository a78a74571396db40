// SessionState: what a PostgreSQL session keeps beyond a transaction that a
// report may change and the next report would inherit: its settings (a
// stored text can run set_config) and its advisory locks. The values right
// after logon are read once; at the end of every report run the locks are
// released and each setting is compared with its logon value and set back
// where it differs. Other dialects keep no such state here.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/oracle/dialect.h"

namespace kavrelin::oracle {

class OdbcConnection;

// The settings the layer and the reports depend on: how dates, numbers and
// bytes are written, which schemas unqualified names reach, how texts are
// read, the read-only defaults, the time limit and the role.
std::vector<std::string> SessionSettingNames(Dialect dialect);

class SessionState {
 public:
  // Reads the settings as they are now (right after logon) and ends the
  // transaction that read them. Throws OracleError.
  void Capture(OdbcConnection& connection, Dialect dialect);
  // Outside any transaction of the session (after its rollback): releases
  // every advisory lock of the session and sets back each setting that
  // differs from its logon value, committing only that. Ends with no
  // transaction open. Throws OracleError naming a setting that could not be
  // set back.
  void Restore(OdbcConnection& connection);

  const std::vector<std::pair<std::string, std::string>>& Settings() const { return settings_; }

 private:
  std::vector<std::pair<std::string, std::string>> settings_;
  std::string read_query_;
};

}  // namespace kavrelin::oracle
