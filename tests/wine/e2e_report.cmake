# The report run end to end through the real Kavrelin.dll, its real windows
# driven by control IDs; screenshots go to <build>/wine-screenshots.
set(kavrelin_screenshots "${CMAKE_BINARY_DIR}/wine-screenshots")
file(MAKE_DIRECTORY "${kavrelin_screenshots}")
kavrelin_odbc_test(wine_e2e_report_test SOURCES e2e_report_test.cpp
                   DEPS kavrelin_wine_dll TIMEOUT 300 LABELS "wine;e2e")
target_link_libraries(wine_e2e_report_test PRIVATE user32 gdi32)
target_compile_definitions(wine_e2e_report_test PRIVATE
  KAVRELIN_SCREENSHOTS="${kavrelin_screenshots}")
# The server name lives in the one registry key that other Wine tests set.
set_property(TEST wine_e2e_report_test APPEND PROPERTY RESOURCE_LOCK velmora_app_registry)

# The same program with no display: the runs must end on the error path at
# once instead of waiting for windows that cannot be made.
add_test(NAME wine_no_desktop_test
         COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY wine $<TARGET_FILE:wine_e2e_report_test>
                 --gtest_filter=WineReportTest.NoDesktop*)
set_tests_properties(wine_no_desktop_test PROPERTIES TIMEOUT 120 LABELS "wine;e2e"
  RESOURCE_LOCK "wineprefix;velmora_app_registry"
  ENVIRONMENT "ODBCSYSINI=${CMAKE_BINARY_DIR}/test-stores/odbc-wine_no_desktop_test;ODBCINI=${CMAKE_BINARY_DIR}/test-stores/odbc-wine_no_desktop_test/odbc.ini;LC_ALL=C.UTF-8")

# The PDF the end-to-end test saved from the preview, read back on Linux.
set_property(TEST wine_e2e_report_test APPEND PROPERTY FIXTURES_SETUP wine_saved_pdf)
add_test(NAME wine_saved_pdf_check
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/saved_pdf_check.sh" "${kavrelin_screenshots}/saved")
set_tests_properties(wine_saved_pdf_check PROPERTIES FIXTURES_REQUIRED wine_saved_pdf
                     LABELS "wine;e2e" TIMEOUT 60)
