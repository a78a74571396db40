// The DLL's version resource, read the way Explorer's Properties reads it:
// the fixed version numbers and the version strings match project(VERSION).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kavrelin_version.h"
#include "tests/wine/kavrelin_dll.h"

namespace kavrelin::testing {
namespace {

// Keeps only the low byte of each character, so the result is faithful for ASCII text such as
// version numbers and value names; text must be non-null and end in a zero.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text != L'\0'; ++text) out += static_cast<char>(*text);
  return out;
}

TEST(VersionResource, CarriesTheProjectVersion) {
  const std::wstring path = KavrelinDllPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  // Zero is how the size call reports failure, so the test stops before reading into an empty
  // buffer.
  ASSERT_GT(size, 0U) << "no version resource, error " << GetLastError();
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root block; fixed then points into data, which must outlive it.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const std::string fixed_version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(fixed_version, KAVRELIN_VERSION);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  for (const wchar_t* name : {L"\\StringFileInfo\\040904B0\\FileVersion",
                              L"\\StringFileInfo\\040904B0\\ProductVersion"}) {
    wchar_t* text = nullptr;
    // A failed lookup ends the test here, before Narrow would dereference the null text.
    ASSERT_TRUE(VerQueryValueW(data.data(), name, reinterpret_cast<void**>(&text), &length))
        << Narrow(name);
    EXPECT_EQ(Narrow(text), KAVRELIN_VERSION) << Narrow(name);
  }
}

}  // namespace
}  // namespace kavrelin::testing
