# Runs the report tool with ARGS (comma-separated) and expects exit status 2,
# the message EXPECTED on standard error and no file written.
string(REPLACE "," ";" args "${ARGS}")
file(REMOVE ${OUT})
execute_process(COMMAND ${TOOL} --db ${DB} ${args} --csv ${OUT}
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "exit status ${status}, expected 2 (${err})")
endif()
string(FIND "${err}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "message \"${err}\" lacks \"${EXPECTED}\"")
endif()
if(EXISTS ${OUT})
  message(FATAL_ERROR "a file was written")
endif()
