/*
 * The scope switches nothing here, and narrow text is reported as not UTF-8.
 */
#include "platform/oracle/odbc_locale.h"

namespace kavrelin::oracle {

UnicodeConversionScope::UnicodeConversionScope() = default;
UnicodeConversionScope::~UnicodeConversionScope() = default;

bool NarrowOdbcTextIsUtf8() { return false; }

}  // namespace kavrelin::oracle
