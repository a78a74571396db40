// Writing a file so that it is either whole or absent: the content goes to a
// temporary file beside the target (same folder, so the same file system),
// which is renamed over the target only once it is complete. A reader, or a
// batch that looks for outputs already written, never sees half a file.
#pragma once

#include <functional>
#include <string>

namespace kavrelin::sys {

// Calls write with the temporary path, then renames that file to path
// (replacing an existing one). The temporary keeps path's extension, so
// writers that pick a format by extension still work. When write throws or
// the rename fails, the temporary is removed and std::runtime_error (or
// write's own exception, the temporary's name in its text replaced by
// path) is thrown; path is then left as it was.
void WriteFileAtomically(const std::string& path,
                         const std::function<void(const std::string& temporary_path)>& write);

// The temporary name used for path: ".<name>.part-<random><extension>" in
// path's folder. Hidden, and never a name a batch output has.
std::string TemporaryPathBeside(const std::string& path);

}  // namespace kavrelin::sys
