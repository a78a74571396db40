# Sourced (POSIX sh) by the shell tests that run kavrelin on a demo store:
#   store_data_source KAVRELIN FOLDER DSN
# makes FOLDER/store with "kavrelin store init", the ODBC data source DSN
# over its rapor.db through the SQLite driver (StepAPI=1, as production data
# sources need) in ini files of FOLDER/odbc, and FOLDER/registry.reg naming
# DSN as the server; exports ODBCSYSINI, ODBCINI and KAVRELIN_REGISTRY.

store_data_source() {
  mkdir -p "$2/odbc"
  "$1" store init "$2/store" >/dev/null
  printf '[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n' \
    >"$2/odbc/odbcinst.ini"
  printf '[%s]\nDriver=SQLite3\nDatabase=%s\nStepAPI=1\n' "$3" "$2/store/rapor.db" \
    >"$2/odbc/odbc.ini"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\r\n"ServerName"="%s"\r\n' \
    "$3" >"$2/registry.reg"
  export ODBCSYSINI="$2/odbc" ODBCINI="$2/odbc/odbc.ini" KAVRELIN_REGISTRY="$2/registry.reg"
}
