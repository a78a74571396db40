# Configuration and logon through the real Kavrelin.dll: the real registry,
# the real message boxes. The registry key is shared with the other tests
# that set the server name, hence the lock.
kavrelin_odbc_test(wine_config_test SOURCES config_wine_test.cpp
                   DEPS kavrelin_wine_dll kavrelin_registry_writer TIMEOUT 300 LABELS wine)
target_link_libraries(wine_config_test PRIVATE user32)
# APPEND keeps the Wine prefix lock every Win32 test holds.
set_property(TEST wine_config_test APPEND PROPERTY RESOURCE_LOCK velmora_app_registry)
