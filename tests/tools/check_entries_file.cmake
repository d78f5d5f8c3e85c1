# Runs the format tool's KIND command (entries-csv or japan-sheet) on DB for
# the meet MEET with the extra arguments EXTRA ("|"-separated) into OUT and
# compares OUT with GOLDEN byte for byte.
string(REPLACE "|" ";" extra "${EXTRA}")
execute_process(COMMAND ${TOOL} ${KIND} --db ${DB} --meet ${MEET} ${extra} --out ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qvlfmt ${KIND} exited with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${GOLDEN} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${OUT} differs from ${GOLDEN}")
endif()
