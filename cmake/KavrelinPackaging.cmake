# What a release installs, and the two packages made of it (scripts/release):
# a Debian package from the native build (cpack -G DEB) and a zip for
# Windows from the 32-bit build (cpack -G ZIP). Both are named by
# project(VERSION), the one place the version is set.
include(GNUInstallDirs)

# The fonts (KAVRELIN_SHIPPED_FONTS) are listed in cmake/KavrelinFonts.cmake.

set(CPACK_PACKAGE_NAME kavrelin)
set(CPACK_PACKAGE_VENDOR "Kavrelin")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kavrelin report library and the kavrelin command")
  # One folder: the DLL, the command, the fonts, the administrator's README
  # and the notices, as an administrator copies them. The text files carry
  # Kavrelin's name, so that the folder copied into the host's own never
  # replaces a README or LICENSE of the host's.
  install(TARGETS kavrelin RUNTIME DESTINATION . LIBRARY DESTINATION . ARCHIVE EXCLUDE_FROM_ALL)
  install(TARGETS kavrelin_tool RUNTIME DESTINATION .)
  install(FILES ${KAVRELIN_SHIPPED_FONT_FILES} DESTINATION .)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in"
                 "${PROJECT_BINARY_DIR}/packaging/Kavrelin-README.txt" @ONLY NEWLINE_STYLE WIN32)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/Kavrelin-README.txt" DESTINATION .)
  install(FILES "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt" DESTINATION .
          RENAME Kavrelin-NOTICES.txt)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME Kavrelin-LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "Kavrelin-${PROJECT_VERSION}-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  # Three packages by Debian's library policy: libkavrelin0 (the library by
  # its soname, and the PNG module in the library's private folder),
  # libkavrelin-dev (the host's header, the link name, pkg-config) and
  # kavrelin (the command, the demo store's sources, the administrator's
  # guide and the manual page).
  set(kv_private_dir "${CMAKE_INSTALL_LIBDIR}/kavrelin")
  install(TARGETS kavrelin LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT library
          NAMELINK_COMPONENT dev)
  install(TARGETS kavrelin_png LIBRARY DESTINATION "${kv_private_dir}" COMPONENT library)
  install(FILES "${PROJECT_SOURCE_DIR}/boundary/exports.h"
          DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/kavrelin" COMPONENT dev)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/kavrelin.pc.in"
                 "${PROJECT_BINARY_DIR}/packaging/kavrelin.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/kavrelin.pc"
          DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT dev)
  install(TARGETS kavrelin_tool RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT command)
  # The demo store's sources, which `kavrelin store init` reads.
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/store/schema" "${PROJECT_SOURCE_DIR}/store/seed"
                    "${PROJECT_SOURCE_DIR}/store/templates" "${PROJECT_SOURCE_DIR}/store/images"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/kavrelin/store" COMPONENT command
          PATTERN "*.py" EXCLUDE)

  # Debian's Maintainer field: the owner of the packages sets it
  # (-DKAVRELIN_MAINTAINER="Name <address>"); until then a placeholder that
  # says so, at a domain reserved for examples.
  set(KAVRELIN_MAINTAINER "Kavrelin Maintainer Placeholder <set-kavrelin-maintainer@example.org>"
      CACHE STRING "The Debian packages' Maintainer: Name <address>")
  # Each package's copyright (the notices and license texts) and changelog,
  # compressed as policy asks (gzip -9n: no name or time inside).
  configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in"
                 "${PROJECT_BINARY_DIR}/packaging/changelog" @ONLY)
  execute_process(COMMAND gzip -9nc "${PROJECT_BINARY_DIR}/packaging/changelog"
                  OUTPUT_FILE "${PROJECT_BINARY_DIR}/packaging/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
  foreach(component library dev command)
    if(component STREQUAL library)
      set(package libkavrelin${PROJECT_VERSION_MAJOR})
    elseif(component STREQUAL dev)
      set(package libkavrelin-dev)
    else()
      set(package kavrelin)
    endif()
    install(FILES "${PROJECT_BINARY_DIR}/packaging/changelog.gz"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}" COMPONENT ${component})
    install(FILES "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}" RENAME copyright
            COMPONENT ${component})
  endforeach()
  # kavrelin(1), made from the built program's own --help texts, compressed
  # as policy asks; tests/packaging checks it with man --warnings.
  set(KAVRELIN_RELEASE_DATE 2027-01-04)  # the changelog entry's date
  set(kv_man "${PROJECT_BINARY_DIR}/packaging/kavrelin.1")
  add_custom_command(
    OUTPUT "${kv_man}" "${kv_man}.gz"
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:kavrelin_tool>"
            "-DTEMPLATE=${PROJECT_SOURCE_DIR}/packaging/kavrelin.1.in" "-DOUTPUT=${kv_man}"
            "-DVERSION=${PROJECT_VERSION}" "-DDATE=${KAVRELIN_RELEASE_DATE}"
            -P "${PROJECT_SOURCE_DIR}/packaging/manpage.cmake"
    COMMAND gzip -9nf -k "${kv_man}"
    DEPENDS kavrelin_tool "${PROJECT_SOURCE_DIR}/packaging/kavrelin.1.in"
            "${PROJECT_SOURCE_DIR}/packaging/manpage.cmake"
    COMMENT "kavrelin(1) from the program's help" VERBATIM)
  add_custom_target(kavrelin_manpage ALL DEPENDS "${kv_man}.gz")
  install(FILES "${kv_man}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT command)
  set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/kavrelin")
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${doc_dir}" COMPONENT command)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/" DESTINATION "${doc_dir}" COMPONENT command
          PATTERN "architecture.md" EXCLUDE)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL library dev command)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGE_CONTACT "${KAVRELIN_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KAVRELIN_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")

  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkavrelin${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  # A shlibs file, so a host packaged for Debian depends on the library
  # through its soname; the library folder's cache is refreshed by dpkg's
  # ldconfig trigger, not by maintainer scripts.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/triggers")
  set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/debian/without-ldconfig-scripts.cmake")
  # The fonts and an ODBC driver are data the library needs at run time;
  # the shared libraries come from dpkg-shlibdeps.
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "fonts-dejavu-core, libsqliteodbc | odbc-postgresql")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_RECOMMENDS "unixodbc")
  set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "in-process report library for membership hosts
Kavrelin is loaded by a chamber's membership host application, logs on to
the report store through ODBC, and makes one report per member: a stored
query and a template, shown in a preview, printed or written as PDF, PNG
or text.

This package holds the shared library and its PNG writer module.")

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkavrelin-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
      "libkavrelin${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_DEV_DESCRIPTION "development files for the Kavrelin report library
Kavrelin is an in-process report library for a chamber's membership host
application.

This package holds what a host is built with: the C header of the nine
functions (kavrelin/exports.h), the link name and a pkg-config file.")

  set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME kavrelin)
  set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_COMMAND_PACKAGE_DEPENDS
      "libkavrelin${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_COMMAND_DESCRIPTION "command-line tools of the Kavrelin report library
Kavrelin is an in-process report library for a chamber's membership host
application.

This package holds the kavrelin command: reports and batches from the
command line, the report account settings, template tools and a demo
report store, with the administrator's guide and the manual page.")
endif()
include(CPack)
