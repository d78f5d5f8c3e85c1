# Writes the meet of the document INPUT again with QVLFMT and dumps what was
# written after its roster-and-entries import: three entry events (the
# swim-off adds none) and the dive list.
set(written ${CMAKE_CURRENT_BINARY_DIR}/zkx_write_check.zkx)
execute_process(COMMAND ${QVLFMT} zkx-write --part entries ${INPUT} RESULT_VARIABLE status OUTPUT_FILE ${written} ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zkx-write: exit status ${status} (${err})")
endif()
execute_process(COMMAND ${QVLFMT} zkx-dump ${written} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE ${written})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zkx-dump of the written file: exit status ${status} (${err})")
endif()
foreach(expected "meet: Seed Dual" "events 3, sessions 1, teams 2" "dives 2|adams|ann|ABC: 101A 203BV")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the dump lacks \"${expected}\":\n${out}")
  endif()
endforeach()
