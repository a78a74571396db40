// The ten calculated fields of Ora_Parametreler, which the manually entered
// fields dialog fills and templates read by name: declared here once, for the
// data module that adds them and the dialog that writes them.
#pragma once

#include <array>
#include <cstddef>

namespace kavrelin {

struct ParameterField {
  const char* name;
  std::size_t length;  // characters kept of what was typed
};

// Field 1 first. The second has always been spelled in lower case;
// templates name it so.
inline constexpr std::array<ParameterField, 10> kParameterFields{{
    {"Parametre1", 300},
    {"parametre2", 300},
    {"Parametre3", 300},
    {"Parametre4", 300},
    {"Parametre5", 300},
    {"Parametre6", 30},
    {"Parametre7", 30},
    {"Parametre8", 30},
    {"Parametre9", 30},
    {"Parametre10", 30},
}};

}  // namespace kavrelin
