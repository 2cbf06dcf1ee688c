# Runs one example program through nastro-run and compares what it prints with the expected
# lines. Run with -P; inputs: RUNNER, PROGRAM, TAPE (may be empty), EXPECTED (the lines, as a
# CMake list, each ended by "$" so that trailing spaces survive). A line "ones: N" stands for the
# tape line of a long tape: the tape must then hold exactly N cells "1" and nothing else but
# blanks.

set(args "${PROGRAM}")
if(TAPE)
  list(APPEND args "${TAPE}")
endif()
string(REPLACE ";" " " shown "${args}")
execute_process(COMMAND "${RUNNER}" ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nastro-run ${shown}: exit status ${rc}\n${err}")
endif()

string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
list(LENGTH lines got_count)
list(LENGTH EXPECTED want_count)
if(NOT got_count EQUAL want_count)
  message(FATAL_ERROR "nastro-run ${shown}: ${got_count} lines, expected ${want_count}:\n${out}")
endif()

foreach(i RANGE 0 ${want_count})
  if(i EQUAL want_count)
    break()
  endif()
  list(GET lines ${i} got)
  list(GET EXPECTED ${i} want)
  string(REGEX REPLACE "\\$$" "" want "${want}")
  if(want MATCHES "^ones: ([0-9]+)$")
    set(ones ${CMAKE_MATCH_1})
    if(NOT got MATCHES "^nastro: ((1|_) )*$")
      message(FATAL_ERROR "nastro-run ${shown}: tape holds more than 1s and blanks")
    endif()
    string(REGEX MATCHALL " 1" found "${got}")
    list(LENGTH found got_ones)
    if(NOT got_ones EQUAL ones)
      message(FATAL_ERROR "nastro-run ${shown}: ${got_ones} cells 1 on the tape, expected ${ones}")
    endif()
  elseif(NOT got STREQUAL want)
    message(FATAL_ERROR "nastro-run ${shown}: line ${i} is '${got}', expected '${want}'")
  endif()
endforeach()
