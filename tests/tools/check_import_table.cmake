# The import command over files of the wrong kind and over packages: each row
# runs QVLFMT import and expects its exit status (0 imported, 1 refused, 2
# usage) and a text on standard output (a count) or standard error (the
# Import page's refusal). FIXTURES is tests/fixtures, whose real HY3 and CL2
# files the packages hold.
set(work ${CMAKE_CURRENT_BINARY_DIR}/import_table_check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/members)
set(hy3 "${FIXTURES}/hytek/mm4_ymca_col92_division_citizenship.hy3")
set(cl2 "${FIXTURES}/sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2")

# A zip of the files given, stored under their own names.
function(zip_of archive)
  file(REMOVE_RECURSE ${work}/members)
  file(MAKE_DIRECTORY ${work}/members)
  set(names)
  foreach(member IN LISTS ARGN)
    get_filename_component(name "${member}" NAME)
    file(COPY "${member}" DESTINATION ${work}/members)
    list(APPEND names "${name}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip ${names}
                  WORKING_DIRECTORY ${work}/members RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not make ${archive}")
  endif()
endfunction()

file(WRITE ${work}/empty.hy3 "")
file(WRITE ${work}/empty.cl2 "")
file(WRITE ${work}/notes.txt "Bring towels and caps.\n")
file(WRITE ${work}/empty.json "{}")
file(READ "${hy3}" whole)
string(SUBSTRING "${whole}" 0 1000 head)
file(WRITE ${work}/cut.hy3 "${head}")
zip_of(${work}/mm-results.zip "${hy3}")
zip_of(${work}/mm-sdif.zip "${cl2}")
zip_of(${work}/notes.zip ${work}/notes.txt)
zip_of(${work}/empty.zip ${work}/empty.hy3)

# Our own results package: a database made from the HY3 file, exported.
execute_process(COMMAND ${QVLFMT} import hy3 "${hy3}" --save ${work}/db.qvldb
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "import for the package: exit status ${status} (${err})")
endif()
file(MAKE_DIRECTORY ${work}/ours)
execute_process(COMMAND ${QVLFMT} export hy3 --db ${work}/db.qvldb --out ${work}/ours
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
file(GLOB ours ${work}/ours/*.zip)
if(NOT status EQUAL 0 OR NOT ours)
  message(FATAL_ERROR "export hy3: exit status ${status}, no package (${err})")
endif()

# kind | file | exit status | a pattern the output (0) or the message (1, 2)
# matches; no ";" in a row, so "." stands for one.
set(rows
  "hy3|${ours}|0|\"resultsAdded\": [1-9]"
  "hy3|${work}/mm-results.zip|0|\"resultsAdded\": [1-9]"
  "sdif|${work}/mm-sdif.zip|0|\"resultsAdded\": [1-9]"
  "best|${work}/mm-results.zip|0|\"kind\": \"Best Times .HY3.\""
  "sdif|${ours}|1|This is an HY3 file: ALL-Results-.*.zip is an HY3 file, not SDIF. import it as HY3"
  "hy3|${work}/mm-sdif.zip|1|This is an SDIF file"
  "hy3|${cl2}|1|This is an SDIF file: .* is an SDIF file, not HY3. import it as SDIF"
  "sdif|${hy3}|1|This is an HY3 file"
  "lenex|${cl2}|1|This is an SDIF file: .* not LENEX. import it with the Hy-Tek meet results card"
  "hy3|${work}/cut.hy3|1|The file ends inside a record: cut.hy3 ends inside a record"
  "hy3|${work}/empty.hy3|1|Nothing readable: No .hy3/.cl2/.sd3 content found in empty.hy3"
  "sdif|${work}/empty.cl2|1|Nothing readable"
  "best|${work}/empty.hy3|1|Nothing readable"
  "hy3|${work}/empty.zip|1|Nothing readable"
  "hy3|${work}/notes.zip|1|Not a HY3 or SDIF file: notes.txt has no HY3 or SDIF records"
  "sdif|${work}/notes.zip|1|Not a HY3 or SDIF file"
  "best|${work}/notes.zip|1|Not a HY3 or SDIF file"
  "zkx|${work}/empty.json|1|Not a Zephane meet: empty.json is JSON but not a Zephane meet document: it has no \"name\" and \"events\""
  "zkx|${FIXTURES}/sibling/every_record.zivuravero|1|looks like a Harnel backup"
  "zkx|${FIXTURES}/reports/club.rurozu|1|looks like a team database of this program"
  "hrn|${work}/empty.json|1|Couldn't read the backup: empty.json didn't decode as a Harnel backup"
  "hrn|${work}/mm-results.zip|1|didn't decode as a Harnel backup"
  "hy3|${work}/no-such-file.hy3|2|cannot read"
  "nonsense|${hy3}|2|usage"
)
set(failures)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 kind)
  list(GET parts 1 file)
  list(GET parts 2 expected)
  list(GET parts 3 text)
  execute_process(COMMAND ${QVLFMT} import ${kind} ${file} --twice
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected EQUAL 0)
    set(said "${out}")
  else()
    set(said "${err}")
  endif()
  if(NOT status EQUAL expected OR NOT said MATCHES "${text}")
    list(APPEND failures "import ${kind} ${file}: exit status ${status}, expected ${expected} and \"${text}\"\n${err}${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${work})
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
