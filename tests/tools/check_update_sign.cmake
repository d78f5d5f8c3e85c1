# Signs a bundle as UPDATES_README.txt tells a release manager to, naming it
# by a relative path from the folder that holds it, then checks it from that
# folder and from another one; a file changed after signing fails the check.
file(REMOVE_RECURSE ${WORK})
set(app ${WORK}/release/Quorvel.app)
file(MAKE_DIRECTORY ${app}/Contents/Linux ${WORK}/elsewhere)
file(WRITE ${app}/Contents/Info.plist
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
  "  <key>CFBundleIdentifier</key><string>app.quorvel.Quorvel</string>\n"
  "  <key>CFBundleShortVersionString</key><string>2.4</string>\n"
  "  <key>CFBundleVersion</key><string>412</string>\n</dict>\n</plist>\n")
file(WRITE ${app}/Contents/Linux/quorvel "#!/bin/sh\nexit 0\n")
file(CHMOD ${app}/Contents/Linux/quorvel
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Whatever the umask: the signer refuses folders others may write to.
file(CHMOD ${app} ${app}/Contents ${app}/Contents/Linux
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

execute_process(COMMAND ${OPENSSL} genpkey -algorithm ed25519 -out ${WORK}/quorvel-update.pem
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "openssl genpkey: exit status ${status} (${err})")
endif()

execute_process(COMMAND ${QVLFMT} update-sign Quorvel.app ../quorvel-update.pem QVL2027 app.quorvel.Quorvel
  WORKING_DIRECTORY ${WORK}/release RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "update-sign Quorvel.app: exit status ${status} (${err})")
endif()
if(NOT out MATCHES "public key: ([A-Za-z0-9+/=]+)")
  message(FATAL_ERROR "update-sign printed no public key:\n${out}")
endif()
set(public_key ${CMAKE_MATCH_1})

foreach(place "release:Quorvel.app" "elsewhere:../release/Quorvel.app" "release/Quorvel.app/Contents:..")
  string(REPLACE ":" ";" parts "${place}")
  list(GET parts 0 folder)
  list(GET parts 1 path)
  execute_process(COMMAND ${QVLFMT} update-verify ${path} ${public_key} QVL2027 app.quorvel.Quorvel
    WORKING_DIRECTORY ${WORK}/${folder} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "verified\n")
    message(FATAL_ERROR "update-verify ${path} in ${folder}: exit status ${status} (${out}${err})")
  endif()
endforeach()

file(APPEND ${app}/Contents/Linux/quorvel "# changed after signing\n")
execute_process(COMMAND ${QVLFMT} update-verify Quorvel.app ${public_key} QVL2027 app.quorvel.Quorvel
  WORKING_DIRECTORY ${WORK}/release RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "\\(code -5\\)")
  message(FATAL_ERROR "a changed bundle was not refused as changed: exit status ${status} (${out}${err})")
endif()
file(REMOVE_RECURSE ${WORK})
