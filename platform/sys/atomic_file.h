// Writing a file so that it is either whole or absent: the content goes to a
// temporary file beside the target (same folder, so the same file system),
// which is flushed to the disk and renamed over the target only once it is
// complete. A reader, or a batch that looks for outputs already written,
// never sees half a file, and a full disk leaves no partial one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kavrelin::sys {

// Calls write with the temporary path, then flushes that file to the disk
// and renames it to path (replacing an existing one). The temporary keeps
// path's extension, so writers that pick a format by extension still work.
// When write throws or the rename fails, the temporary is removed and
// std::runtime_error (or write's own exception, the temporary's name in its
// text replaced by path, and the system's reason added when it had none) is
// thrown; path is then left as it was.
void WriteFileAtomically(const std::string& path,
                         const std::function<void(const std::string& temporary_path)>& write);

// The whole of content in path, atomically. owner_only: the file is readable
// by this user alone from the moment it exists (mode 600 on Linux), for
// files that hold a secret. Throws std::runtime_error ("Cannot write the
// file <path>: <reason>").
void WriteContentAtomically(const std::string& path, std::string_view content,
                            bool owner_only = false);

// path (UTF-8) as the file system takes it, for a writer to open the file
// by: on Windows its wide name, so that letters outside the ANSI code page
// and the long-path form (\\?\) of a temporary reach the system as they
// are, where a narrow open would go through the code page and MAX_PATH.
std::filesystem::path FileSystemPath(const std::string& path);

// The temporary name used for path: ".<name>.part-<random><extension>" in
// path's folder. Hidden, and never a name a batch output has.
std::string TemporaryPathBeside(const std::string& path);

}  // namespace kavrelin::sys
