// The store a host test logs on to: a SqliteStore holding the demo store,
// its data source named as the server (ServerName under
// HKEY_LOCAL_MACHINE\SOFTWARE\VELMORA\APP) where this build's registry back
// end reads it, for as long as the object lives: the real registry in a
// Win32 program (such tests hold the velmora_app_registry lock), a .reg
// file named by KAVRELIN_REGISTRY natively, where KAVRELIN_SETTINGS also
// names no file, so that the library's defaults hold. Link
// kavrelin_registry_writer.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::testing {

class HostStore : public SqliteStore {
 public:
  explicit HostStore(const std::string& name = CurrentTestName()) : SqliteStore(name) {
    LoadDemo();
    server_.Set("ServerName", RegistryType::String, DataSourceName());
#ifndef _WIN32
    setenv("KAVRELIN_SETTINGS", (Folder() + "/no-settings").c_str(), 1);
#endif
  }
  ~HostStore() {
#ifndef _WIN32
    unsetenv("KAVRELIN_SETTINGS");
#endif
  }
  HostStore(const HostStore&) = delete;
  HostStore& operator=(const HostStore&) = delete;

  // The registry key of the server name, to change or remove it.
  RegistryWriter& Server() { return server_; }

 private:
  RegistryWriter server_{"SOFTWARE\\VELMORA\\APP"};
};

}  // namespace kavrelin::testing
