// The platform half of atomic files (atomic_file_posix.cpp,
// atomic_file_win32.cpp). Paths are UTF-8; each call returns the system's
// reason for a failure, or "" on success.
#pragma once

#include <string>
#include <string_view>

namespace kavrelin::sys {

// Creates path, which must not exist yet, with content; owner_only: mode 600
// from the start (Linux).
std::string WriteNewFile(const std::string& path, std::string_view content, bool owner_only);
// Flushes temporary to the disk and renames it over target.
std::string FlushAndRename(const std::string& temporary, const std::string& target);
// path in the form that reaches the file system whatever its length: on
// Windows a full path too long for MAX_PATH becomes \\?\C:\... (or
// \\?\UNC\server\...), as the system itself names such files; else path.
std::string LongPathForm(const std::string& path);

}  // namespace kavrelin::sys
