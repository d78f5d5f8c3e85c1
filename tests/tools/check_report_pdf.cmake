# Prints the mailing labels as a PDF off-screen and checks that a PDF came
# out.
file(REMOVE ${OUT})
execute_process(COMMAND ${TOOL} --db ${DB} --report labels --pdf ${OUT} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qvl-report exited with ${status}: ${err}")
endif()
file(READ ${OUT} head LIMIT 5 HEX)
if(NOT head STREQUAL "255044462d")
  message(FATAL_ERROR "${OUT} is no PDF")
endif()
