# What a release installs, and the two packages made of it (scripts/release):
# a Debian package from the native build (cpack -G DEB) and a zip for
# Windows from the 32-bit build (cpack -G ZIP). Both are named by
# project(VERSION), the one place the version is set.
include(GNUInstallDirs)

# The fonts (KAVRELIN_SHIPPED_FONTS) are listed in cmake/KavrelinFonts.cmake.

set(CPACK_PACKAGE_NAME kavrelin)
set(CPACK_PACKAGE_VENDOR "Kavrelin")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kavrelin report library and the kavrelin command")
set(CPACK_PACKAGE_CONTACT "Kavrelin maintainers <kavrelin@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

if(WIN32)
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
  install(TARGETS kavrelin kavrelin_png LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS kavrelin_tool RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  # The demo store's sources, which `kavrelin store init` reads.
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/store/schema" "${PROJECT_SOURCE_DIR}/store/seed"
                    "${PROJECT_SOURCE_DIR}/store/templates" "${PROJECT_SOURCE_DIR}/store/images"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/kavrelin/store" PATTERN "*.py" EXCLUDE)
  set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/kavrelin")
  install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt"
                "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${doc_dir}")
  install(FILES "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt" DESTINATION "${doc_dir}"
          RENAME copyright)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/" DESTINATION "${doc_dir}/docs")
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  # The shared libraries come from dpkg-shlibdeps (unixODBC, cairo, FreeType,
  # libdeflate, SQLite, ncurses, ...); the fonts and an ODBC driver are data
  # the library needs at run time.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A shlibs file, so a host packaged for Debian depends on this package
  # through the library's soname.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libsqliteodbc | odbc-postgresql")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "unixodbc")
  # ldconfig only on the running system, not under dpkg --root.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/postinst"
                                         "${PROJECT_SOURCE_DIR}/packaging/debian/postrm")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kavrelin report library and the kavrelin command
 libkavrelin.so, the in-process report library, and the kavrelin command:
 reports from the command line, the demo store, template and config tools.")
endif()
include(CPack)
