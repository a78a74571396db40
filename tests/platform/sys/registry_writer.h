// RegistryWriter: puts values where this build's registry back end reads
// them, as an administrator would: a .reg file named by KAVRELIN_REGISTRY
// natively, the real registry (RegSetValueExW) in a Win32 program.
#pragma once

#include <cstdint>
#include <string>

namespace kavrelin::testing {

enum class RegistryType : uint32_t {
  String = 1,
  ExpandString = 2,
  Binary = 3,
  Dword = 4,
  MultiString = 7
};

class RegistryWriter {
 public:
  // Starts from an empty key HKEY_LOCAL_MACHINE\<key_path> (no leading
  // backslash), removing what an earlier test left.
  explicit RegistryWriter(std::string key_path);
  ~RegistryWriter();
  RegistryWriter(const RegistryWriter&) = delete;
  RegistryWriter& operator=(const RegistryWriter&) = delete;

  // Stores a value. Text is UTF-8; for MultiString the parts are separated
  // by '\n'; for Binary the bytes are given as they are.
  void Set(const std::string& name, RegistryType type, const std::string& data);
  void SetDword(const std::string& name, uint32_t value);
  // Removes the key altogether.
  void DeleteKey();

 private:
  std::string key_path_;
};

}  // namespace kavrelin::testing
