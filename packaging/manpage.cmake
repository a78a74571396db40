# Makes kavrelin(1) from the program's own help: cmake -P with
#   PROGRAM   the built kavrelin
#   TEMPLATE  packaging/kavrelin.1.in (the page around the commands)
#   OUTPUT    the page to write
#   VERSION   project(VERSION); DATE the page's date (YYYY-MM-DD)
# Each command's --help becomes a subsection, kept as the program prints it
# (no filling), with roff's special characters escaped.
foreach(variable PROGRAM TEMPLATE OUTPUT VERSION DATE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "manpage.cmake: ${variable} is not set")
  endif()
endforeach()

# A sanitizer build's program must not fail the page for its leak report.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")

# The help of one command, as a subsection.
function(kv_help_section title)
  execute_process(COMMAND "${PROGRAM}" ${ARGN} --help OUTPUT_VARIABLE text
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "manpage.cmake: ${PROGRAM} ${ARGN} --help failed: ${errors}")
  endif()
  # Each command's help ends with the exit codes, which the page has once.
  string(FIND "${text}" "\nexit codes:" codes)
  if(codes GREATER -1)
    string(SUBSTRING "${text}" 0 ${codes} text)
  endif()
  string(STRIP "${text}" text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE "\n." "\n\\&." text "${text}")
  string(REPLACE "\n'" "\n\\&'" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n.sp\n" text "${text}")
  set(sections "${sections}.SS ${title}\n.nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

# The commands, in the order the program's own --help lists them; after
# template, its subcommands with a help of their own.
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE overview COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\n  [a-z]+  " listed "${overview}")
set(sections "")
foreach(line IN LISTS listed)
  string(STRIP "${line}" command)
  kv_help_section("${command}" ${command})
  if(command STREQUAL "template")
    foreach(subcommand new preview fields)
      kv_help_section("template ${subcommand}" template ${subcommand})
    endforeach()
  endif()
endforeach()
string(STRIP "${sections}" KAVRELIN_MAN_COMMANDS)
set(PROJECT_VERSION "${VERSION}")
set(KAVRELIN_MAN_DATE "${DATE}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
