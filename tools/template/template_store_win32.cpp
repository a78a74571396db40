// Windows registers data sources in the registry, where this command makes
// none of its own: a store is reached through its data source (--dsn).
#include <stdexcept>

#include "tools/template/template_store.h"

namespace kavrelin::tools {

std::unique_ptr<TemplateStore> OpenStoreFolder(const std::string& folder) {
  throw std::runtime_error("a store folder (" + folder +
                           ") is opened by the Linux build; here name its data source with --dsn");
}

}  // namespace kavrelin::tools
