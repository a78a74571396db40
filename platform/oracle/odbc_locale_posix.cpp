#include <clocale>
#include <string>

#include "platform/oracle/odbc_locale.h"

namespace kavrelin::oracle {

// unixODBC converts with the process locale (a thread locale is ignored),
// so LC_CTYPE itself is switched and put back. The layer is used from one thread
// (the host's), which makes the brief switch safe.
UnicodeConversionScope::UnicodeConversionScope() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  auto* saved = new std::string(current == nullptr ? "C" : current);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    delete saved;
    return;  // no UTF-8 locale: the process locale decides
  }
  previous_ = saved;
}

UnicodeConversionScope::~UnicodeConversionScope() {
  auto* saved = static_cast<std::string*>(previous_);
  if (saved == nullptr) return;
  std::setlocale(LC_CTYPE, saved->c_str());
  delete saved;
}

}  // namespace kavrelin::oracle
