// The parts of the registry seam that both back ends share.
#include "platform/sys/registry.h"

#include "platform/sys/code_page.h"

namespace kavrelin::sys {

std::string RegistryValue::ToText() const {
  switch (kind) {
    case Kind::Text:
      return text;
    case Kind::Integer:
      return std::to_string(integer);
    case Kind::Bytes:
      return SystemCodePageToUtf8(bytes);
  }
  return {};
}

}  // namespace kavrelin::sys
