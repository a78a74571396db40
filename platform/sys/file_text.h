// Reading a whole file, with an error that says which file and why.
#pragma once

#include <string>

namespace kavrelin::sys {

// The bytes of the file at path. Throws std::runtime_error ("cannot read
// <path>: <the system's reason>") when it cannot be opened or read.
std::string ReadFileText(const std::string& path);

}  // namespace kavrelin::sys
