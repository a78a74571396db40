# GoogleTest: the installed package natively; built from Debian's sources
# (/usr/src/googletest) with the cross compiler for the Windows build.
if(WIN32)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Leaks of system libraries that are not ours to fix (see the file); the
# test script sets the same for the programs the tests start.
set(KAVRELIN_LSAN_OPTIONS "suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions.txt")

# kavrelin_test(name SOURCES... DEPS ... [TIMEOUT s] [LABELS ...]
#               [NOT_UNDER_SANITIZER]): one test program, registered with
# ctest. On Windows it runs under the cross-compiling emulator (Wine). A
# test marked NOT_UNDER_SANITIZER (one that measures time or memory, or
# that the sanitizer runtime cannot host) is neither built by default nor
# registered in the sanitizer build; its target still exists there.
function(kavrelin_test name)
  cmake_parse_arguments(arg "NOT_UNDER_SANITIZER" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  kavrelin_warnings(${name})
  if(WIN32)
    target_link_options(${name} PRIVATE -static)
  endif()
  if(KAVRELIN_SANITIZE AND arg_NOT_UNDER_SANITIZER)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  if(WIN32)
    # Every Wine start costs a second or more, so a Win32 test program runs
    # as one ctest test rather than one process per case. The programs share
    # one Wine prefix, whose registry several of them rewrite (the library's
    # configuration key), so they run one at a time.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS "${arg_LABELS}"
                         RESOURCE_LOCK wineprefix)
  else()
    # Empty values would shift the property list, so each is added only when set.
    set(properties TIMEOUT ${arg_TIMEOUT})
    if(arg_LABELS)
      list(APPEND properties LABELS "${arg_LABELS}")
    endif()
    if(KAVRELIN_SANITIZE)
      list(APPEND properties ENVIRONMENT "LSAN_OPTIONS=${KAVRELIN_LSAN_OPTIONS}")
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES ${properties})
  endif()
endfunction()
