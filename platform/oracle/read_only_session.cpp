#include "platform/oracle/read_only_session.h"

namespace kavrelin::oracle {

ReadOnlySetup ReadOnlySessionSetup(Dialect dialect) {
  ReadOnlySetup setup;
  switch (dialect) {
    case Dialect::PostgreSQL:
      setup.session_statements = {"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"};
      setup.autocommit_off = true;
      break;
    case Dialect::Oracle:
      setup.autocommit_off = true;
      setup.transaction_statements = {"SET TRANSACTION READ ONLY"};
      break;
    case Dialect::Other:
      // An unknown server: at least nothing is ever committed.
      setup.autocommit_off = true;
      break;
    case Dialect::SQLite:
      break;
  }
  return setup;
}

bool RenewsTransactionAtOpen(Dialect dialect) { return dialect == Dialect::Oracle; }

}  // namespace kavrelin::oracle
