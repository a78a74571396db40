/*
 * Lists the regular files of one folder whose extension is exactly ".db", as bare names in sorted
 * order, because directory iteration promises no order.
 */
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/oracle/oracle_error.h"
#include "platform/oracle/store_folder.h"

namespace kavrelin::oracle {

std::vector<std::string> ListStoreFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // If the folder cannot be opened, the iterator starts at its end, so the loop is skipped.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".db" && entry.is_regular_file(error)) {
      names.push_back(entry.path().filename().string());
    }
  }
  if (error) throw OracleError("Cannot read the store folder " + folder + ": " + error.message());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kavrelin::oracle
