// The files of the report store's folder, as the layer lists them to attach
// every schema file. One implementation per platform: under Wine the SQLite
// driver runs on the Unix side and names Unix paths, which a Win32 program
// reaches through Wine's own path conversion.
#pragma once

#include <string>
#include <vector>

namespace kavrelin::oracle {

// The names (not paths) of the files in `folder` (a path as the driver gave
// it) that end in ".db", sorted. Throws OracleError when the folder cannot
// be read.
std::vector<std::string> ListStoreFiles(const std::string& folder);

}  // namespace kavrelin::oracle
