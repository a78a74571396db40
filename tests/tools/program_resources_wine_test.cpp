// kavrelin.exe and Kavrelin.dll describe themselves, read back as Windows
// reads them: the program's version resource (GetFileVersionInfoW), its
// manifest (asInvoker, the Windows it supports), and the oldest Windows the
// PE headers of both declare. Its help lists only what this build runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kavrelin_version.h"
#include "tests/support/local_path.h"
#include "tests/support/test_files.h"
#include "tests/wine/kavrelin_dll.h"

namespace kavrelin {
namespace {

const std::wstring kProgram = testing::LocalPath(KAVRELIN_TOOL).wstring();

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text != L'\0'; ++text) out += static_cast<char>(*text);
  return out;
}

TEST(ProgramResources, TheVersionResourceCarriesTheProjectVersion) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(kProgram.c_str(), &ignored);
  ASSERT_GT(size, 0U) << "no version resource, error " << GetLastError();
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(kProgram.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                std::to_string(HIWORD(fixed->dwFileVersionLS)),
            KAVRELIN_VERSION);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  const struct {
    const wchar_t* name;
    std::string value;
  } strings[] = {
      {L"\\StringFileInfo\\040904B0\\FileVersion", KAVRELIN_VERSION},
      {L"\\StringFileInfo\\040904B0\\ProductVersion", KAVRELIN_VERSION},
      {L"\\StringFileInfo\\040904B0\\OriginalFilename", "kavrelin.exe"},
      {L"\\StringFileInfo\\040904B0\\FileDescription", "Kavrelin command for administrators"},
  };
  for (const auto& entry : strings) {
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), entry.name, reinterpret_cast<void**>(&text), &length))
        << Narrow(entry.name);
    EXPECT_EQ(Narrow(text), entry.value) << Narrow(entry.name);
  }
}

// The manifest as the loader finds it: resource 1 of type RT_MANIFEST.
TEST(ProgramResources, TheManifestRunsAsInvokerOnTheWindowsItNames) {
  const HMODULE image = LoadLibraryExW(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr) << GetLastError();
  const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest";
  const HGLOBAL loaded = LoadResource(image, found);
  const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                             SizeofResource(image, found));
  FreeLibrary(image);
  for (const std::string& part : {
           std::string("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
           std::string("version=\"") + KAVRELIN_VERSION + ".0\"",
           std::string("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),  // Windows 7
           std::string("{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),  // Windows 8
           std::string("{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),  // Windows 8.1
           std::string("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),  // Windows 10 and 11
       }) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part << "\n" << manifest;
  }
}

// The oldest Windows a binary may run on, from its optional header.
std::string DeclaredWindows(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  IMAGE_DOS_HEADER dos{};
  file.read(reinterpret_cast<char*>(&dos), sizeof dos);
  IMAGE_NT_HEADERS32 headers{};
  file.seekg(dos.e_lfanew);
  file.read(reinterpret_cast<char*>(&headers), sizeof headers);
  if (!file) return "unreadable";
  const IMAGE_OPTIONAL_HEADER32& optional = headers.OptionalHeader;
  return "subsystem " + std::to_string(optional.MajorSubsystemVersion) + "." +
         std::to_string(optional.MinorSubsystemVersion) + ", system " +
         std::to_string(optional.MajorOperatingSystemVersion) + "." +
         std::to_string(optional.MinorOperatingSystemVersion);
}

TEST(ProgramResources, BothBinariesDeclareWindowsVistaAsTheOldest) {
  EXPECT_EQ(DeclaredWindows(kProgram), "subsystem 6.0, system 6.0");
  EXPECT_EQ(DeclaredWindows(testing::KavrelinDllPath()), "subsystem 6.0, system 6.0");
}

// The help lists what this build runs; store, which it has not, answers
// with where it is.
TEST(ProgramResources, TheHelpListsNoStoreCommand) {
  const testing::TestFolder folder(std::filesystem::temp_directory_path());
  const std::string program = testing::LocalPath(KAVRELIN_TOOL).string();
  const std::string out = (folder / "out").string();
  ASSERT_EQ(testing::RunShell("\"\"" + program + "\" --help >\"" + out + "\" 2>&1\""), 0);
  const std::string help = testing::ReadFileOrEmpty(out);
  EXPECT_NE(help.find("  config "), std::string::npos) << help;
  EXPECT_EQ(help.find("  store "), std::string::npos) << help;
  // A file of its own: Wine may still hold the first.
  const std::string said = (folder / "said").string();
  EXPECT_EQ(testing::RunShell("\"\"" + program + "\" store init x >\"" + said + "\" 2>&1\""), 2);
  EXPECT_NE(testing::ReadFileOrEmpty(said).find("built by the Linux build"), std::string::npos);
}

}  // namespace
}  // namespace kavrelin
