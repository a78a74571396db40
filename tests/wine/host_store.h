// The store a Win32 host test under Wine logs on to: a SqliteStore holding
// the demo store, its data source named as the server (ServerName under
// HKEY_LOCAL_MACHINE\SOFTWARE\VELMORA\APP) in the real registry while the
// object lives. Tests that use it hold the velmora_app_registry lock.
#pragma once

#include <string>

#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::testing {

class HostStore : public SqliteStore {
 public:
  explicit HostStore(const std::string& name = CurrentTestName()) : SqliteStore(name) {
    LoadDemo();
    server_.Set("ServerName", RegistryType::String, DataSourceName());
  }

 private:
  RegistryWriter server_{"SOFTWARE\\VELMORA\\APP"};
};

}  // namespace kavrelin::testing
