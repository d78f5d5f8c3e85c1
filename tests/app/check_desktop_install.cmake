# Installs the desktop integration files of a build into a scratch prefix and
# checks what a desktop needs from them: a desktop entry that passes
# desktop-file-validate and names an icon and an Exec line that takes every
# file, the icon in the hicolor theme at both sizes, the file types and the
# user guide.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DVALIDATE=<desktop-file-validate> -P check_desktop_install.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component desktop --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "installing the desktop files failed (${installed})")
endif()

set(entry "${PREFIX}/share/applications/quorvel.desktop")
foreach(expected
    "${entry}"
    "${PREFIX}/share/icons/hicolor/scalable/apps/quorvel.svg"
    "${PREFIX}/share/icons/hicolor/256x256/apps/quorvel.png"
    "${PREFIX}/share/mime/packages/quorvel.xml"
    "${PREFIX}/share/quorvel/UserGuide.html")
  if(NOT EXISTS "${expected}")
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()

# The fixed-size icon is a 256 × 256 PNG (its header's width and height).
file(READ "${PREFIX}/share/icons/hicolor/256x256/apps/quorvel.png" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "0000010000000100")
  message(FATAL_ERROR "the 256-pixel icon is not a 256 × 256 PNG (${header})")
endif()

file(STRINGS "${entry}" lines)
foreach(key "Icon=quorvel" "Exec=quorvel %F" "GenericName=" "Comment=" "Categories=")
  set(found FALSE)
  foreach(line IN LISTS lines)
    string(FIND "${line}" "${key}" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "the desktop entry has no line beginning \"${key}\"")
  endif()
endforeach()

execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${said}")
endif()
