# Writes the "States" and "Countries" reference lists from Debian's iso-codes
# data (package iso-codes, /usr/share/iso-codes/json):
#   States.csv    the US subdivisions of ISO 3166-2 (states, the District of
#                 Columbia and the outlying areas), code without the "US-"
#   Countries.csv the countries of ISO 3166-1, ISO alpha-3 code, common name
#                 where the standard gives one
# Both sorted by name. The lists have no quoting, so a name never holds a
# comma: "Virgin Islands, British" becomes "British Virgin Islands" and
# "Bonaire, Sint Eustatius and Saba" becomes "Bonaire Sint Eustatius and Saba".
#
# Run as: cmake -DISO_CODES_DIR=<dir> -DOUTPUT_DIR=<dir> -P iso_reference_lists.cmake

cmake_minimum_required(VERSION 3.25)

# "Name, Qualifier" to one name without a comma: a qualifier that ends in "of"
# or "of the", or is a single word, goes in front; otherwise the comma is
# dropped.
function(_plain_name out name)
  if(name MATCHES "^([^,]+), (.+)$")
    set(head "${CMAKE_MATCH_1}")
    set(tail "${CMAKE_MATCH_2}")
    if(tail MATCHES " of( the)?$" OR NOT tail MATCHES " ")
      set(name "${tail} ${head}")
    else()
      set(name "${head} ${tail}")
    endif()
  endif()
  string(REPLACE "," "" name "${name}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Every flat JSON object of a list ({...} without nested braces).
function(_json_objects out file)
  file(READ "${file}" text)
  string(REGEX MATCHALL "{[^{}]*}" objects "${text}")
  set(${out} "${objects}" PARENT_SCOPE)
endfunction()

# Lines "name<TAB>code" sorted by name, written as "code,name" after a header.
function(_write_list file rows)
  list(SORT rows CASE INSENSITIVE)
  set(content "code,name\n")
  foreach(row IN LISTS rows)
    string(REPLACE "\t" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 code)
    string(APPEND content "${code},${name}\n")
  endforeach()
  file(WRITE "${file}" "${content}")
endfunction()

foreach(var ISO_CODES_DIR OUTPUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(countries_file "${ISO_CODES_DIR}/iso_3166-1.json")
set(subdivisions_file "${ISO_CODES_DIR}/iso_3166-2.json")
foreach(f "${countries_file}" "${subdivisions_file}")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "${f} is missing; install the Debian package iso-codes")
  endif()
endforeach()

set(countries "")
_json_objects(objects "${countries_file}")
foreach(object IN LISTS objects)
  string(JSON code ERROR_VARIABLE error GET "${object}" alpha_3)
  if(error)
    continue()
  endif()
  string(JSON name ERROR_VARIABLE error GET "${object}" common_name)
  if(error)
    string(JSON name GET "${object}" name)
  endif()
  _plain_name(name "${name}")
  list(APPEND countries "${name}\t${code}")
endforeach()

set(states "")
_json_objects(objects "${subdivisions_file}")
foreach(object IN LISTS objects)
  if(NOT object MATCHES "\"US-")
    continue()
  endif()
  string(JSON code GET "${object}" code)
  if(NOT code MATCHES "^US-([A-Z]+)$")
    continue()
  endif()
  set(code "${CMAKE_MATCH_1}")
  string(JSON name GET "${object}" name)
  _plain_name(name "${name}")
  list(APPEND states "${name}\t${code}")
endforeach()

list(LENGTH countries country_count)
list(LENGTH states state_count)
if(country_count LESS 200 OR state_count LESS 50)
  message(FATAL_ERROR "iso-codes gave ${country_count} countries and ${state_count} US subdivisions; expected more")
endif()

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
_write_list("${OUTPUT_DIR}/Countries.csv" "${countries}")
_write_list("${OUTPUT_DIR}/States.csv" "${states}")
