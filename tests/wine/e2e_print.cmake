# Printing from the real preview of the real Kavrelin.dll under Wine through
# a private CUPS server: print_wine_test.sh starts the server and runs each
# case of e2e_print_test on its own (skipped, with its reason, where the
# server cannot be started).
add_executable(wine_e2e_print_test e2e_print_test.cpp)
target_link_libraries(wine_e2e_print_test PRIVATE kavrelin_wine_dll kavrelin_test_support
                      GTest::gtest GTest::gtest_main user32 gdi32)
target_include_directories(wine_e2e_print_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(wine_e2e_print_test PRIVATE -static)
kavrelin_warnings(wine_e2e_print_test)
target_compile_definitions(wine_e2e_print_test PRIVATE KAVRELIN_STORE_DIR="${PROJECT_SOURCE_DIR}/store")
add_test(NAME wine_print_test
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/print_wine_test.sh"
                 $<TARGET_FILE:wine_e2e_print_test> "${CMAKE_CURRENT_BINARY_DIR}/print-wine")
set(kavrelin_print_ini "${CMAKE_BINARY_DIR}/test-stores/odbc-wine_e2e_print_test")
set_tests_properties(wine_print_test PROPERTIES TIMEOUT 150 LABELS "wine;e2e" SKIP_RETURN_CODE 77
  RESOURCE_LOCK "wineprefix;velmora_app_registry"
  ENVIRONMENT "ODBCSYSINI=${kavrelin_print_ini};ODBCINI=${kavrelin_print_ini}/odbc.ini;LC_ALL=C.UTF-8")
