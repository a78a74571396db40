// Placeholder session until the ODBC layer lands: never connects.
#include "platform/oracle/oracle_session.h"

#include <algorithm>

#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {

class OdbcConnection {};

OracleSession::OracleSession() = default;
OracleSession::~OracleSession() = default;

void OracleSession::LogOn() { throw OracleError("Not implemented"); }
void OracleSession::LogOff() { connection_.reset(); }
bool OracleSession::Connected() const { return connection_ != nullptr; }
void OracleSession::SetConnected(bool connected) {
  if (connected) LogOn(); else LogOff();
}
OdbcConnection& OracleSession::Connection() {
  if (!connection_) throw OracleError("Not logged on");
  return *connection_;
}
Dialect OracleSession::SessionDialect() const { return Dialect::Other; }
void OracleSession::Attach(OracleDataSet& dataset) { datasets_.push_back(&dataset); }
void OracleSession::Detach(OracleDataSet& dataset) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), &dataset), datasets_.end());
}

}  // namespace kavrelin::oracle
