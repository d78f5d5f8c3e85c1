# Sends INPUT into a new database with QVLFMT sync-loopback, which must end
# with both sides settled; the new database must then count as many records
# as INPUT in every dataset. With IMPORT_KIND and IMPORT_FILE, INPUT is first
# made by importing that file into a new database.
# One copy per input, so that checks run side by side keep apart.
get_filename_component(base ${INPUT} NAME_WE)
set(copy ${CMAKE_CURRENT_BINARY_DIR}/sync_loopback_check_${base}.rurozu)
file(REMOVE ${copy})
if(DEFINED IMPORT_KIND)
  file(REMOVE ${INPUT})
  execute_process(COMMAND ${QVLFMT} import ${IMPORT_KIND} ${IMPORT_FILE} --save ${INPUT} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "import ${IMPORT_FILE}: exit status ${status}\n${out}\n${err}")
  endif()
endif()
execute_process(COMMAND ${QVLFMT} sync-loopback ${INPUT} ${copy} RESULT_VARIABLE status OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "sync-loopback: exit status ${status}\n${out}\n${err}")
endif()
message(STATUS "sync-loopback:\n${out}")
foreach(file ${INPUT} ${copy})
  execute_process(COMMAND ${QVLFMT} sync-counts ${file} RESULT_VARIABLE status OUTPUT_VARIABLE counts ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "sync-counts ${file}: exit status ${status} (${err})")
  endif()
  # The dataset lines only; what stays on a computer differs.
  string(REGEX MATCHALL "[A-Za-z]+: [0-9]+\n" lines "${counts}")
  string(JOIN "" joined ${lines})
  list(APPEND all "${joined}")
endforeach()
list(GET all 0 sent)
list(GET all 1 received)
if(NOT sent MATCHES "meets: 1\n")
  message(FATAL_ERROR "no counts read from sync-counts:\n${sent}")
endif()
if(NOT sent STREQUAL received)
  message(FATAL_ERROR "the counts differ:\n${sent}\n${received}")
endif()
file(REMOVE ${copy})
if(DEFINED IMPORT_KIND)
  file(REMOVE ${INPUT})
endif()
