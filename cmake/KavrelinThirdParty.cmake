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

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KV_ODBC REQUIRED IMPORTED_TARGET odbc)
  pkg_check_modules(KV_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo cairo-pdf cairo-png)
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

# Under the sanitizers: unixODBC loads libodbcinst for every connection and
# unloads it again, and the ini cache it keeps then looks leaked, with no
# module left to name in a suppression. Whatever links ODBC also links
# libodbcinst, which stays loaded, so that memory stays reachable and
# LeakSanitizer stays on for everything else.
if(KAVRELIN_SANITIZE AND NOT WIN32)
  find_library(KAVRELIN_ODBCINST_LIBRARY odbcinst REQUIRED)
  target_link_libraries(kavrelin_odbc INTERFACE
    "-Wl,--push-state,--no-as-needed" ${KAVRELIN_ODBCINST_LIBRARY} "-Wl,--pop-state")
endif()
