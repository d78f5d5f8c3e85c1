# Writes the phone-app backup of the database INPUT with QVLFMT to OUTPUT,
# then has CHECK (python3) read it with zipfile.
execute_process(COMMAND ${QVLFMT} hrn-export --db ${INPUT} --out ${OUTPUT} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "hrn-export: exit status ${status} (${err})")
endif()
# Preferred names and event letters have no place in the backup, a swum
# entry is held as its swims, an entry event folds into its race's one
# event, a seed of another course travels converted, event letters and
# boards only this program reads back, and an age without a birth date
# travels as a manual age: these are named; anything else named was left
# out.
string(REGEX REPLACE "Preferred names of [^\n]*: the backup has no place for them[.]\n" "" leftOut "${err}")
string(REGEX REPLACE "Event letters of meet [^\n]*: the phone app keeps only the event numbers; only this program reads back the letter the backup gives each event[.]\n" "" leftOut "${leftOut}")
string(REGEX REPLACE "Swum entries of meet [^\n]*: the backup holds an entry that has a result as its swims, so they come back as swims only[.]\n" "" leftOut "${leftOut}")
string(REGEX REPLACE "Entry events of meet [^\n]*: the backup keeps one event per race, so they come back as the races' result events[.]\n" "" leftOut "${leftOut}")
string(REGEX REPLACE "Diving boards of meet [^\n]*: the phone app's events have no board; only this program reads back the board the backup gives each event and each dive[.]\n" "" leftOut "${leftOut}")
string(REGEX REPLACE "Seed times of meet [^\n]* entered in another course [^\n]*: the backup holds each converted to the meet's course[.]\n" "" leftOut "${leftOut}")
string(REGEX REPLACE "Ages of [^\n]* without a birth date [^\n]*: the backup holds each as the phone app's manual age[.]\n" "" leftOut "${leftOut}")
if(NOT leftOut STREQUAL "")
  message(FATAL_ERROR "hrn-export left something out:\n${err}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${OUTPUT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE ${OUTPUT})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check of the archive failed (${status}):\n${out}${err}")
endif()
