// Registry: read-only access to the configuration kept in the Windows
// registry. On Windows it is the real registry; elsewhere a "Windows Registry
// Editor Version 5.00" file whose path is in KAVRELIN_REGISTRY stands in for
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER. Both back ends fail the same way,
// with the system's own message texts.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace kavrelin::sys {

enum class RegistryRoot { LocalMachine, CurrentUser };

// Win32 error codes the back ends report.
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorBadDb = 1009;
inline constexpr uint32_t kErrorCantRead = 1012;

// A failure to open a key or to read a value. The message is the system's
// text for the error code (trailing line break removed).
class RegistryError : public std::runtime_error {
 public:
  RegistryError(const std::string& message, uint32_t code)
      : std::runtime_error(message), code_(code) {}
  uint32_t Code() const { return code_; }

 private:
  uint32_t code_;
};

// One value as read: text (string or expandable string, up to the first
// zero, not expanded, UTF-8), a 32-bit signed integer, or raw bytes.
struct RegistryValue {
  enum class Kind { Text, Integer, Bytes };
  Kind kind = Kind::Text;
  std::string text;     // Kind::Text, UTF-8
  int32_t integer = 0;  // Kind::Integer
  std::string bytes;    // Kind::Bytes, as stored

  // The value as text: the text itself, the integer in signed decimal, the
  // bytes one character per byte in the system code page (as UTF-8).
  std::string ToText() const;
};

class Registry {
 public:
  virtual ~Registry() = default;

  // Opens key_path (a leading backslash is dropped) under root for reading
  // and reads value_name. A string, expandable string, DWORD or binary value
  // is returned; a missing key throws with the open's error text, a missing
  // value or one of any other type throws with the text of ERROR_CANTREAD.
  virtual RegistryValue GetRegistryData(RegistryRoot root, const std::string& key_path,
                                        const std::string& value_name) = 0;

  // Where the values come from, for an administrator reading an error: "the
  // registry", or on Linux the file that stands in for it.
  virtual std::string Source() const { return "the registry"; }
};

// The platform's registry. The caller owns the result.
std::unique_ptr<Registry> CreateRegistry();

// The system's message text for a Win32 error code, without the trailing
// line break. On Linux the English texts Windows gives for the codes above.
std::string SystemErrorMessage(uint32_t code);

}  // namespace kavrelin::sys
