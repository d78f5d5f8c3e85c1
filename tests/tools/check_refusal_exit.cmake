# Runs QVLFMT with ARGS (separated by "|") and expects exit status 1 and the
# message EXPECTED on standard error: a refusal, not an abort.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${QVLFMT} ${args} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, expected 1 (${err})")
endif()
string(FIND "${err}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "message \"${err}\" lacks \"${EXPECTED}\"")
endif()
