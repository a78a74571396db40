#include "platform/oracle/odbc_locale.h"

namespace kavrelin::oracle {

UnicodeConversionScope::UnicodeConversionScope() = default;
UnicodeConversionScope::~UnicodeConversionScope() = default;

}  // namespace kavrelin::oracle
