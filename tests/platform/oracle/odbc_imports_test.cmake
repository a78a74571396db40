# Reads the import table of Kavrelin.dll and fails when it imports an ODBC
# function in its narrow form: Wine's odbc32 bridges only the wide (W)
# functions and the ones that have no A/W pair, and aborts the process on
# the others.
#   cmake -DDLL=<Kavrelin.dll> -DOBJDUMP=<i686-w64-mingw32-objdump> -P odbc_imports_test.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${OBJDUMP}" -p "${DLL}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "objdump cannot read ${DLL}")
endif()

# The functions of ODBC 3 that come in an A/W pair; unsuffixed they are narrow.
set(paired
  SQLBrowseConnect SQLColAttribute SQLColAttributes SQLColumnPrivileges SQLColumns SQLConnect
  SQLDataSources SQLDescribeCol SQLDriverConnect SQLDrivers SQLError SQLExecDirect SQLForeignKeys
  SQLGetConnectAttr SQLGetConnectOption SQLGetCursorName SQLGetDescField SQLGetDescRec
  SQLGetDiagField SQLGetDiagRec SQLGetInfo SQLGetStmtAttr SQLGetTypeInfo SQLNativeSql SQLPrepare
  SQLPrimaryKeys SQLProcedureColumns SQLProcedures SQLSetConnectAttr SQLSetConnectOption
  SQLSetCursorName SQLSetDescField SQLSetStmtAttr SQLSpecialColumns SQLStatistics
  SQLTablePrivileges SQLTables)

# The ODBC32.dll block of the import table: from its "DLL Name" line to the
# next blank line.
string(REGEX MATCH "DLL Name: [Oo][Dd][Bb][Cc]32\\.dll[^\n]*\n([^\n]+\n)+" block "${dump}")
if(block STREQUAL "")
  message(FATAL_ERROR "${DLL} imports nothing from ODBC32.dll")
endif()
string(REGEX MATCHALL "SQL[A-Za-z]+" imported "${block}")
set(narrow)
foreach(name IN LISTS imported)
  list(FIND paired "${name}" paired_index)
  if(name MATCHES "A$" OR NOT paired_index EQUAL -1)
    list(APPEND narrow "${name}")
  endif()
endforeach()
if(NOT "SQLConnectW" IN_LIST imported)
  message(FATAL_ERROR "SQLConnectW is not imported; the import table was not read: ${block}")
endif()
if(narrow)
  message(FATAL_ERROR "Kavrelin.dll imports narrow ODBC functions: ${narrow}")
endif()
list(LENGTH imported count)
message(STATUS "Kavrelin.dll imports ${count} ODBC functions, all wide or unpaired: ${imported}")
