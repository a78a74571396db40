#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/oracle/odbc_locale.h"

namespace kavrelin::oracle {

// unixODBC converts with the process locale (a thread locale is ignored),
// so LC_CTYPE itself is switched and put back. The layer is used from one thread
// (the host's), which makes the brief switch safe.
UnicodeConversionScope::UnicodeConversionScope() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string saved(current == nullptr ? "C" : current);
  // Without a UTF-8 locale the process locale decides.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) previous_ = std::move(saved);
}

UnicodeConversionScope::~UnicodeConversionScope() {
  if (previous_) std::setlocale(LC_CTYPE, previous_->c_str());
}

bool NarrowOdbcTextIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace kavrelin::oracle
