# The version of project() as a generated header, kavrelin_version.h
# (KAVRELIN_VERSION), for everything that prints or stamps it: link
# kavrelin_version and include "kavrelin_version.h".
configure_file("${CMAKE_CURRENT_LIST_DIR}/kavrelin_version.h.in"
               "${CMAKE_BINARY_DIR}/generated/kavrelin_version.h" @ONLY)
add_library(kavrelin_version INTERFACE)
target_include_directories(kavrelin_version INTERFACE "${CMAKE_BINARY_DIR}/generated")
