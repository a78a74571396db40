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

# zint (barcodes and QR codes): Debian ships its library without a
# pkg-config file.
if(NOT WIN32)
  find_library(KAVRELIN_ZINT_LIBRARY zint REQUIRED)
  find_path(KAVRELIN_ZINT_INCLUDE zint.h REQUIRED)
  add_library(zint UNKNOWN IMPORTED)
  set_target_properties(zint PROPERTIES IMPORTED_LOCATION "${KAVRELIN_ZINT_LIBRARY}"
                        INTERFACE_INCLUDE_DIRECTORIES "${KAVRELIN_ZINT_INCLUDE}")
endif()

# The image and barcode libraries for the Windows build, compiled in
# statically from Debian's sources of the versions the Linux build links
# (scripts/fetch-sources): zlib and libspng (PNG), libjpeg-turbo (JPEG,
# without its SIMD code: the decoded pixels are the same, and only the PNG
# and screen output use them; a JPEG goes into a PDF as it is), zint.
if(WIN32)
  foreach(source zlib libspng libjpeg-turbo zint)
    if(NOT EXISTS "${KAVRELIN_SOURCE_CACHE}/${source}/.kavrelin-version")
      message(FATAL_ERROR "the ${source} source is missing in ${KAVRELIN_SOURCE_CACHE}: "
                          "run scripts/fetch-sources (scripts/setup tests does)")
    endif()
  endforeach()
  function(kavrelin_third_party target)
    target_compile_options(${target} PRIVATE -w)
    set_target_properties(${target} PROPERTIES C_CLANG_TIDY "")
  endfunction()

  set(kavrelin_zlib_source "${KAVRELIN_SOURCE_CACHE}/zlib")
  add_library(z STATIC)
  foreach(file adler32 compress crc32 deflate inflate infback inftrees inffast trees uncompr zutil)
    target_sources(z PRIVATE "${kavrelin_zlib_source}/${file}.c")
  endforeach()
  target_include_directories(z SYSTEM PUBLIC "${kavrelin_zlib_source}")
  kavrelin_third_party(z)

  set(kavrelin_spng_source "${KAVRELIN_SOURCE_CACHE}/libspng/spng")
  add_library(spng STATIC "${kavrelin_spng_source}/spng.c")
  target_include_directories(spng SYSTEM PUBLIC "${kavrelin_spng_source}")
  # Without its x86 filter code, which gcc cannot build for this target; the
  # unfiltered pixels are the same.
  target_compile_definitions(spng PUBLIC SPNG_STATIC PRIVATE SPNG_DISABLE_OPT=1)
  target_link_libraries(spng PUBLIC z)
  kavrelin_third_party(spng)

  # libjpeg-turbo's configured headers, as its own CMake would write them
  # for this target (8-bit samples, memory source, no SIMD).
  set(kavrelin_jpeg_source "${KAVRELIN_SOURCE_CACHE}/libjpeg-turbo")
  set(kavrelin_jpeg_config "${CMAKE_BINARY_DIR}/third_party/jpeg")
  file(STRINGS "${kavrelin_jpeg_source}/CMakeLists.txt" kavrelin_jpeg_version_line
       REGEX "^set\\(VERSION [0-9.]+\\)")
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" VERSION "${kavrelin_jpeg_version_line}")
  string(REPLACE "." ";" kavrelin_jpeg_parts "${VERSION}")
  list(GET kavrelin_jpeg_parts 0 kavrelin_jpeg_major)
  list(GET kavrelin_jpeg_parts 1 kavrelin_jpeg_minor)
  list(GET kavrelin_jpeg_parts 2 kavrelin_jpeg_revision)
  math(EXPR LIBJPEG_TURBO_VERSION_NUMBER
       "${kavrelin_jpeg_major} * 1000000 + ${kavrelin_jpeg_minor} * 1000 + ${kavrelin_jpeg_revision}")
  set(JPEG_LIB_VERSION 62)
  set(BITS_IN_JSAMPLE 8)
  set(C_ARITH_CODING_SUPPORTED 1)
  set(D_ARITH_CODING_SUPPORTED 1)
  set(MEM_SRCDST_SUPPORTED 1)
  set(WITH_SIMD 0)
  set(BUILD "kavrelin")
  set(INLINE "__inline__ __attribute__((always_inline))")
  set(THREAD_LOCAL "__thread")
  set(CMAKE_PROJECT_NAME_SAVED "${CMAKE_PROJECT_NAME}")
  set(SIZE_T 4)
  set(HAVE_BUILTIN_CTZL 1)
  set(COPYRIGHT_YEAR "1991-2023")
  set(CMAKE_PROJECT_NAME libjpeg-turbo)
  configure_file("${kavrelin_jpeg_source}/jconfig.h.in" "${kavrelin_jpeg_config}/jconfig.h")
  configure_file("${kavrelin_jpeg_source}/jconfigint.h.in" "${kavrelin_jpeg_config}/jconfigint.h")
  configure_file("${kavrelin_jpeg_source}/jversion.h.in" "${kavrelin_jpeg_config}/jversion.h")
  set(CMAKE_PROJECT_NAME "${CMAKE_PROJECT_NAME_SAVED}")
  add_library(jpeg STATIC)
  foreach(file jaricom jcomapi jdapimin jdapistd jdarith jdatasrc jdcoefct jdcolor jddctmgr jdhuff
               jdicc jdinput jdmainct jdmarker jdmaster jdmerge jdphuff jdpostct jdsample jerror
               jidctflt jidctfst jidctint jidctred jmemmgr jmemnobs jquant1 jquant2 jutils)
    target_sources(jpeg PRIVATE "${kavrelin_jpeg_source}/${file}.c")
  endforeach()
  target_sources(jpeg PRIVATE "${kavrelin_jpeg_source}/jsimd_none.c")
  target_include_directories(jpeg SYSTEM PUBLIC "${kavrelin_jpeg_config}" "${kavrelin_jpeg_source}")
  kavrelin_third_party(jpeg)

  # zint's library without its PNG output (Kavrelin draws the vectors).
  set(kavrelin_zint_source "${KAVRELIN_SOURCE_CACHE}/zint/backend")
  add_library(zint STATIC)
  foreach(file common library large reedsol gs1 eci general_field bc412 code code128 2of5 upcean
               telepen medical plessey rss postal auspost imail mailmark code16k codablock dmatrix
               pdf417 qr maxicode composite aztec code49 code1 gridmtx hanxin dotcode ultra vector
               ps svg emf bmp pcx gif png tif raster output)
    target_sources(zint PRIVATE "${kavrelin_zint_source}/${file}.c")
  endforeach()
  target_include_directories(zint SYSTEM PUBLIC "${kavrelin_zint_source}")
  target_compile_definitions(zint PRIVATE NO_PNG)
  kavrelin_third_party(zint)
endif()
