# Fails unless the shared object LIBRARY defines exactly the dynamic symbols listed, one a
# line, in EXPECTED.
#   cmake -DLIBRARY=<path> -DEXPECTED=<file> -P check_exports.cmake

execute_process(
  COMMAND nm -D --defined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE nm_output
  RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

string(REGEX REPLACE "\n$" "" nm_output "${nm_output}")
string(REPLACE "\n" ";" nm_lines "${nm_output}")
set(actual "")
foreach(line IN LISTS nm_lines)
  string(REGEX REPLACE " .*" "" name "${line}")
  list(APPEND actual "${name}")
endforeach()
list(SORT actual)

file(STRINGS ${EXPECTED} expected)
list(SORT expected)

if(NOT actual STREQUAL expected)
  set(extra ${actual})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${actual})
  message(FATAL_ERROR
    "${LIBRARY} exports the wrong symbols\n  not expected: ${extra}\n  missing: ${missing}")
endif()
