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
file(REMOVE_RECURSE ${work})
