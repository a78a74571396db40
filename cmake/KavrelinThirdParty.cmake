# Third-party pieces both builds use.
#
# nlohmann-json is header-only. The cross build must not see the host's
# /usr/include, so it gets a folder holding only a link to nlohmann's headers.
set(KAVRELIN_JSON_DIR "${CMAKE_BINARY_DIR}/third_party/include")
file(MAKE_DIRECTORY "${KAVRELIN_JSON_DIR}")
if(NOT EXISTS "${KAVRELIN_JSON_DIR}/nlohmann")
  file(CREATE_LINK /usr/include/nlohmann "${KAVRELIN_JSON_DIR}/nlohmann" SYMBOLIC)
endif()
add_library(kavrelin_json INTERFACE)
target_include_directories(kavrelin_json SYSTEM INTERFACE "${KAVRELIN_JSON_DIR}")

# CLI11 (libcli11-dev), header-only, parses the kavrelin command's options in
# both builds; the same folder holds the link to its headers.
if(NOT EXISTS /usr/include/CLI/CLI.hpp)
  message(FATAL_ERROR "CLI11 is missing: install libcli11-dev (scripts/setup)")
endif()
if(NOT EXISTS "${KAVRELIN_JSON_DIR}/CLI")
  file(CREATE_LINK /usr/include/CLI "${KAVRELIN_JSON_DIR}/CLI" SYMBOLIC)
endif()
add_library(kavrelin_cli11 INTERFACE)
target_include_directories(kavrelin_cli11 SYSTEM INTERFACE "${KAVRELIN_JSON_DIR}")

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KV_ODBC REQUIRED IMPORTED_TARGET odbc)
  find_package(Curses REQUIRED)
  set(CURSES_NEED_WIDE TRUE)
endif()

# kavrelin_odbc: the ODBC driver manager (unixODBC here, odbc32 on Windows).
add_library(kavrelin_odbc INTERFACE)
if(WIN32)
  target_link_libraries(kavrelin_odbc INTERFACE odbc32)
else()
  target_link_libraries(kavrelin_odbc INTERFACE PkgConfig::KV_ODBC)
endif()

# unixODBC loads libodbcinst for every connection and unloads it again; the
# ini cache it keeps is lost each time (about 4 KB per logon, so a host that
# reconnects all day grows without end), and under the sanitizers it looks
# leaked, with no module left to name in a suppression. Whatever links ODBC
# also links libodbcinst, which then stays loaded: the cache stays reachable
# and is reused, and LeakSanitizer stays on for everything else.
if(NOT WIN32)
  find_library(KAVRELIN_ODBCINST_LIBRARY odbcinst REQUIRED)
  target_link_libraries(kavrelin_odbc INTERFACE
    "-Wl,--push-state,--no-as-needed" ${KAVRELIN_ODBCINST_LIBRARY} "-Wl,--pop-state")
endif()

# libdeflate for the Windows build, which Debian ships no mingw build of:
# compiled in statically from Debian's own source of the version the Linux
# build links, which scripts/fetch-sources puts in the source cache
# (scripts/setup tests runs it); only its compressor.
if(DEFINED ENV{KAVRELIN_SOURCE_CACHE})
  set(kavrelin_default_source_cache "$ENV{KAVRELIN_SOURCE_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(kavrelin_default_source_cache "$ENV{XDG_CACHE_HOME}/kavrelin-sources")
else()
  set(kavrelin_default_source_cache "$ENV{HOME}/.cache/kavrelin-sources")
endif()
set(KAVRELIN_SOURCE_CACHE "${kavrelin_default_source_cache}" CACHE PATH
    "where scripts/fetch-sources unpacked the Debian sources the builds compile in")

# cpp-httplib, the designer's HTTP server, header-only in both builds: its
# single header from Debian's source package (scripts/fetch-sources), in a
# folder of its own so that nothing else of the cache is on the include
# path; Winsock on Windows.
set(kavrelin_httplib_header "${KAVRELIN_SOURCE_CACHE}/cpp-httplib/httplib.h")
if(NOT EXISTS "${kavrelin_httplib_header}")
  message(FATAL_ERROR "the cpp-httplib source is missing in ${KAVRELIN_SOURCE_CACHE}: "
                      "run scripts/fetch-sources (scripts/setup does)")
endif()
set(kavrelin_httplib_dir "${CMAKE_BINARY_DIR}/third_party/httplib")
file(MAKE_DIRECTORY "${kavrelin_httplib_dir}")
if(NOT EXISTS "${kavrelin_httplib_dir}/httplib.h")
  file(CREATE_LINK "${kavrelin_httplib_header}" "${kavrelin_httplib_dir}/httplib.h" SYMBOLIC)
endif()
add_library(kavrelin_httplib INTERFACE)
target_include_directories(kavrelin_httplib SYSTEM INTERFACE "${kavrelin_httplib_dir}")
if(WIN32)
  target_link_libraries(kavrelin_httplib INTERFACE ws2_32)
else()
  find_package(Threads REQUIRED)
  target_link_libraries(kavrelin_httplib INTERFACE Threads::Threads)
endif()

if(WIN32)
  set(kavrelin_deflate_source "${KAVRELIN_SOURCE_CACHE}/libdeflate")
  if(NOT EXISTS "${kavrelin_deflate_source}/libdeflate.h")
    message(FATAL_ERROR "the libdeflate source is missing in ${KAVRELIN_SOURCE_CACHE}: "
                        "run scripts/fetch-sources (scripts/setup tests does)")
  endif()

  add_library(deflate STATIC
    "${kavrelin_deflate_source}/lib/deflate_compress.c"
    "${kavrelin_deflate_source}/lib/zlib_compress.c"
    "${kavrelin_deflate_source}/lib/adler32.c"
    "${kavrelin_deflate_source}/lib/utils.c"
    "${kavrelin_deflate_source}/lib/x86/cpu_features.c")
  target_include_directories(deflate SYSTEM PUBLIC "${kavrelin_deflate_source}")
  target_compile_options(deflate PRIVATE -w)
  set_target_properties(deflate PROPERTIES C_CLANG_TIDY "")
endif()
