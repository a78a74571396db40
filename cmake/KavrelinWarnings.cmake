# kavrelin_warnings(target): the warning set of our own code, as errors.
# Third-party code (GoogleTest, nlohmann-json) is compiled without it.
function(kavrelin_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Werror)
endfunction()

# kavrelin_library(name SOURCES... [DEPS ...]): one layer's static library.
function(kavrelin_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPS;PUBLIC_INCLUDES" ${ARGN})
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${arg_PUBLIC_INCLUDES})
  target_link_libraries(${name} PUBLIC ${arg_DEPS})
  kavrelin_warnings(${name})
endfunction()
