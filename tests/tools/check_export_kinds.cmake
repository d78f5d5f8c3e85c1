# Imports the TEAM MANAGER backup INPUT with QVLFMT into a saved database and
# writes every kind of the export command from it into a folder of its own:
# each writes at least one file and says which. The phone backup is imported
# again into an empty database and brings the swims back.
set(work ${CMAKE_CURRENT_BINARY_DIR}/export_kinds_check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
set(saved ${work}/club.qvldb)
execute_process(COMMAND ${QVLFMT} import tm ${INPUT} --save ${saved}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT report MATCHES "\"resultsAdded\": [1-9]")
  message(FATAL_ERROR "import tm: exit status ${status} (${err})\n${report}")
endif()
foreach(kind hy3 hy3-entries sd3 ev3 std rec dsv zkx hrn csv)
  file(MAKE_DIRECTORY ${work}/${kind})
  execute_process(COMMAND ${QVLFMT} export ${kind} --db ${saved} --out ${work}/${kind}
                  RESULT_VARIABLE status OUTPUT_VARIABLE written ERROR_VARIABLE err)
  file(GLOB files ${work}/${kind}/*)
  list(LENGTH files count)
  if(NOT status EQUAL 0 OR count EQUAL 0)
    message(FATAL_ERROR "export ${kind}: exit status ${status}, ${count} files (${err})")
  endif()
  foreach(file IN LISTS files)
    string(FIND "${written}" "${file}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "export ${kind} wrote ${file} without saying so:\n${written}")
    endif()
  endforeach()
  # The database holds two meets and two standard sets whose names share
  # their first eight letters: one file each, none written over another.
  if(kind MATCHES "^(hy3|sd3|ev3|std)$" AND NOT count EQUAL 2)
    message(FATAL_ERROR "export ${kind}: ${count} files for two meets or sets:\n${written}")
  endif()
endforeach()
file(GLOB backup ${work}/hrn/*.zivuravero)
execute_process(COMMAND ${QVLFMT} import hrn ${backup}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT report MATCHES "\"resultsAdded\": [1-9]")
  message(FATAL_ERROR "import hrn of the exported backup: exit status ${status} (${err})\n${report}")
endif()
# One meet asked for by a name the database does not hold: nothing to write.
execute_process(COMMAND ${QVLFMT} export hy3 --db ${saved} --meet "No Such Meet" --out ${work}/none.zip
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "no meet named No Such Meet")
  message(FATAL_ERROR "export of an unknown meet: exit status ${status} (${err})")
endif()
# A meet of results alone has no events for an EV3 file: refused, saying so.
set(results_db ${work}/results.qvldb)
execute_process(COMMAND ${QVLFMT} import hy3 "${RESULTS}" --save ${results_db}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "import hy3: exit status ${status} (${err})")
endif()
execute_process(COMMAND ${QVLFMT} export ev3 --db ${results_db} --out ${work}/events.ev3
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "has no events to write" OR EXISTS ${work}/events.ev3)
  message(FATAL_ERROR "export ev3 of a results meet: exit status ${status} (${err})")
endif()
# There is no HYV writer: the kind is refused with the reason, and the usage
# says it.
execute_process(COMMAND ${QVLFMT} export hyv --db ${saved} --out ${work}/events.hyv
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "hyv is not an export kind: the program writes no HYV files")
  message(FATAL_ERROR "export hyv: exit status ${status} (${err})")
endif()
execute_process(COMMAND ${QVLFMT} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT err MATCHES "no hyv: the program reads HYV event files but writes none")
  message(FATAL_ERROR "the usage does not say why there is no hyv export:\n${err}")
endif()
file(REMOVE_RECURSE ${work})
