# Runs the report tool for REPORT (the athletes report when not given) with
# the extra arguments ARGS (comma-separated) as CSV and compares the file
# with its golden byte for byte.
if(NOT DEFINED REPORT)
  set(REPORT athletes)
endif()
string(REPLACE "," ";" args "${ARGS}")
execute_process(COMMAND ${TOOL} --db ${DB} --report ${REPORT} ${args} --csv ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qvl-report exited with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${GOLDEN} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${OUT} differs from ${GOLDEN}")
endif()
