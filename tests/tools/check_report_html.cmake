# Runs the report tool for REPORT with the extra arguments ARGS
# (comma-separated) as HTML and compares the page from its <body> on (the
# header, the report's parts and the footer; the style sheet before it is
# every report's) with its golden byte for byte.
string(REPLACE "," ";" args "${ARGS}")
file(REMOVE ${OUT})
execute_process(COMMAND ${TOOL} --db ${DB} --report ${REPORT} ${args} --html ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qvl-report exited with ${status}")
endif()
file(READ ${OUT} page)
string(FIND "${page}" "<body>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${OUT} has no <body>")
endif()
string(SUBSTRING "${page}" ${at} -1 body)
file(READ ${GOLDEN} expected)
if(NOT "${body}" STREQUAL "${expected}")
  file(WRITE ${OUT}.body "${body}")
  message(FATAL_ERROR "${OUT}.body differs from ${GOLDEN}")
endif()
