# Prints REPORT (the mailing labels when not given; none when empty, for
# ARGS that name what to print) with the extra arguments ARGS
# (comma-separated) as a PDF off-screen and checks that a PDF came out.
if(NOT DEFINED REPORT)
  set(REPORT labels)
endif()
string(REPLACE "," ";" args "${ARGS}")
set(report_args)
if(NOT REPORT STREQUAL "")
  set(report_args --report ${REPORT})
endif()
file(REMOVE ${OUT})
execute_process(COMMAND ${TOOL} --db ${DB} ${report_args} ${args} --pdf ${OUT} RESULT_VARIABLE status
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qvl-report exited with ${status}: ${err}")
endif()
file(READ ${OUT} head LIMIT 5 HEX)
if(NOT head STREQUAL "255044462d")
  message(FATAL_ERROR "${OUT} is no PDF")
endif()
