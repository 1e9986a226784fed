# Run after a test executable is linked (cmake -P): lists its GoogleTest cases and writes OUT, a CTest
# file with one test per suite (the process runs the suite's cases one after the other).
#   EXE      the test executable
#   OUT      the CTest file to write
#   WORKDIR  the tests' working directory
#   SERIAL   a GoogleTest filter (patterns joined by ':'): the cases it names run in entries of their
#            own, with no other test beside them, started first
#   COST     the cost of one case (CTest starts the costliest entries first)
#   NO_ES2   true: the OpenGL suites do not run a second time on an OpenGL ES 2 context
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the cases of ${EXE} failed (${status}):\n${listing}${errors}")
endif()
# The values of parameterised cases, printed after '#', are not part of their names.
string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

# The serial filter as a regular expression over full names.
set(serial_regex "")
if(SERIAL)
  string(REPLACE ":" ";" patterns "${SERIAL}")
  set(alternatives)
  foreach(pattern IN LISTS patterns)
    string(REGEX REPLACE "([][.+^$(){}|\\\\])" "\\\\\\1" pattern "${pattern}")
    string(REPLACE "*" ".*" pattern "${pattern}")
    string(REPLACE "?" "." pattern "${pattern}")
    list(APPEND alternatives "${pattern}")
  endforeach()
  list(JOIN alternatives "|" serial_regex)
  set(serial_regex "^(${serial_regex})$")
endif()
if(NOT COST)
  set(COST 1)
endif()

set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
    set(serial_${suite})
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    set(name "${CMAKE_MATCH_1}")
    # Disabled cases do not run; a suite of only those gets no entry.
    if(name MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    if(serial_regex AND "${suite}.${name}" MATCHES "${serial_regex}")
      list(APPEND serial_${suite} "${suite}.${name}")
    else()
      list(APPEND cases_${suite} "${suite}.${name}")
    endif()
  endif()
endforeach()

set(text "# Generated from the cases of ${EXE}.\n")
# An entry of COUNT cases under FILTER; SERIAL entries run alone and first.
function(add_entry entry filter count serial)
  math(EXPR timeout "240 + 60 * ${count}")
  if(timeout GREATER 1500)
    set(timeout 1500)
  endif()
  math(EXPR cost "${COST} * ${count}")
  set(extra "")
  if(serial)
    # Started first, while nothing else runs yet: a serial entry met later would wait for every
    # running test to end, leaving the other cores idle meanwhile.
    set(cost 100000)
    set(extra " RUN_SERIAL TRUE")
  endif()
  # A suite whose every case skipped itself is reported as skipped: the executable says so in a line
  # of its own (tests/testkit/defaults/AllSkippedReport.cpp). Its summary of no case passed would
  # match a suite whose every case failed as well, and CTest's skip takes precedence over a failure.
  string(CONCAT properties "WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT ${timeout} COST ${cost}${extra} "
                 "SKIP_REGULAR_EXPRESSION [==[\\[ ALL SKIPPED \\]]==]")
  string(APPEND text "add_test([==[${entry}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${entry}]==] PROPERTIES ${properties})\n")
  # OpenGL suites (named Gl*) run a second time on an OpenGL ES 2 context.
  if(entry MATCHES "^Gl" AND NOT NO_ES2)
    string(APPEND text "add_test([==[${entry}.es2]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
           "set_tests_properties([==[${entry}.es2]==] PROPERTIES ${properties} "
           "ENVIRONMENT [==[MESA_GLES_VERSION_OVERRIDE=2.0]==])\n")
  endif()
  set(text "${text}" PARENT_SCOPE)
endfunction()

foreach(suite IN LISTS suites)
  list(LENGTH cases_${suite} plain)
  list(LENGTH serial_${suite} serial)
  if(plain GREATER 0)
    set(filter "${suite}.*")
    if(serial GREATER 0)
      list(JOIN serial_${suite} ":" excluded)
      string(APPEND filter "-${excluded}")
    endif()
    add_entry("${suite}" "${filter}" ${plain} FALSE)
  endif()
  if(serial GREATER 0)
    list(JOIN serial_${suite} ":" named)
    set(entry "${suite}")
    if(plain GREATER 0)
      set(entry "${suite}.serial")
    endif()
    add_entry("${entry}" "${named}" ${serial} TRUE)
  endif()
endforeach()
file(WRITE "${OUT}" "${text}")
