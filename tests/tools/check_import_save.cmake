# Imports the results file INPUT with QVLFMT into a saved database, then
# imports it again into that database: the saved database must hold the
# file's swims (its declared false start among them, with the swimmer's
# name), and the second import must find everything and add nothing.
set(saved ${CMAKE_CURRENT_BINARY_DIR}/import_save_check.qvldb)
file(REMOVE ${saved})
execute_process(COMMAND ${QVLFMT} import hy3 ${INPUT} --save ${saved}
                RESULT_VARIABLE status OUTPUT_VARIABLE first ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "import --save: exit status ${status} (${err})")
endif()
if(NOT EXISTS ${saved})
  message(FATAL_ERROR "import --save wrote nothing")
endif()
file(READ ${saved} database)
# EXPECTED: texts the saved database must hold, separated by "|".
string(REPLACE "|" ";" expectedTexts "${EXPECTED}")
foreach(expected IN LISTS expectedTexts)
  string(FIND "${database}" "${expected}" at)
  if(at EQUAL -1)
    file(REMOVE ${saved})
    message(FATAL_ERROR "the saved database lacks \"${expected}\"")
  endif()
endforeach()
execute_process(COMMAND ${QVLFMT} import hy3 ${INPUT} --into ${saved}
                RESULT_VARIABLE status OUTPUT_VARIABLE second ERROR_VARIABLE err)
file(REMOVE ${saved})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "import --into the saved database: exit status ${status} (${err})")
endif()
foreach(count athletesAdded eventsAdded resultsAdded relaysAdded meetsAdded teamsAdded)
  if(NOT second MATCHES "\"${count}\": 0[,\n]")
    message(FATAL_ERROR "the second import into the saved database added ${count}:\n${second}")
  endif()
endforeach()
if(NOT first MATCHES "\"resultsAdded\": [1-9]")
  message(FATAL_ERROR "the first import added no results:\n${first}")
endif()
