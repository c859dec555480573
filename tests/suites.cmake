# Registers a test program's suites with CTest, one test a suite named
# PREFIX.Suite (cmake -P, run after the program is built): EXE the program,
# PREFIX the program's short name, OUT the file to write,
# ENV its environment, COST the scheduling cost of each suite and MODIFY an
# environment modification, both optional. One process a suite rather than a
# process a test: each start of a sanitized program with Qt costs about half
# a second of CPU, which was most of the test run's time.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(text "")
foreach(line ${lines})
  # A suite line starts in the first column and ends with "." (a typed or
  # parameterised suite may carry a "  # ..." comment behind it).
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${PREFIX}.${suite}")
    string(APPEND text "add_test([=[${name}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n")
    string(APPEND text "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT [=[${ENV}]=]")
    if(COST)
      string(APPEND text " COST ${COST}")
    endif()
    if(MODIFY)
      string(APPEND text " ENVIRONMENT_MODIFICATION [=[${MODIFY}]=]")
    endif()
    string(APPEND text ")\n")
  endif()
endforeach()
if(text STREQUAL "")
  message(FATAL_ERROR "${EXE} lists no test suite")
endif()
file(WRITE "${OUT}" "${text}")
