# cmake --install of a user-scope build as an ordinary user (when the tests run as root: as nobody, who may write
# only the scratch folder) into a scratch HOME and XDG_DATA_HOME: every part lands where a Linux host and the
# plug-in look, and nothing lands anywhere else.
# Run with -DBUILD=<build folder> -DWORK=<scratch folder> -DARCH=<x86_64-linux>.

file(REMOVE_RECURSE ${WORK})
set(home ${WORK}/home)
set(data ${WORK}/data)
file(MAKE_DIRECTORY ${home} ${data})
set(manifest ${BUILD}/install_manifest.txt)
file(REMOVE ${manifest})
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_user)
if(uid STREQUAL "0")
  execute_process(COMMAND chown -R 65534:65534 ${WORK} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot hand ${WORK} to nobody")
  endif()
  # cmake --install writes the list of what it installed into the build folder: the one file outside the home the
  # user may write.
  file(TOUCH ${manifest})
  file(CHMOD ${manifest} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE WORLD_READ WORLD_WRITE)
  set(as_user setpriv --reuid=65534 --regid=65534 --clear-groups)
endif()
execute_process(COMMAND ${as_user} ${CMAKE_COMMAND} -E env HOME=${home} XDG_DATA_HOME=${data}
  ${CMAKE_COMMAND} --install ${BUILD} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the install failed (${result}):\n${out}\n${err}")
endif()

set(product ${data}/y-zo/Brindlesky)
set(resources ${home}/.vst3/Brindlesky.vst3/Contents/Resources)
foreach(file
    ${home}/.clap/Brindlesky.clap
    ${home}/.vst3/Brindlesky.vst3/Contents/${ARCH}/Brindlesky.so
    ${home}/.lxvst/Brindlesky.so
    ${product}/Scripts/Brindlesky.txt ${product}/Scripts/Brindlesky_Presets.tags ${product}/Scripts/Brindlesky.nksmap
    ${product}/Images/Panes/Main.png ${product}/Fonts/DejaVuSans.ttf ${product}/Locale/en.yzo-locale
    ${resources}/Scripts/Brindlesky.txt ${resources}/Scripts/Brindlesky.nksmap ${resources}/Images/Panes/Main.png
    ${resources}/Fonts/DejaVuSans.ttf ${resources}/Locale/en.yzo-locale)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}\n${out}")
  endif()
endforeach()
foreach(program ${home}/.clap/Brindlesky.clap ${home}/.lxvst/Brindlesky.so)
  execute_process(COMMAND test -x ${program} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "not executable: ${program}")
  endif()
endforeach()
# Hosts that look in ~/.vst find the VST 2 file through a link.
if(NOT IS_SYMLINK ${home}/.vst/Brindlesky.so)
  message(FATAL_ERROR "no link ~/.vst/Brindlesky.so")
endif()
file(READ_SYMLINK ${home}/.vst/Brindlesky.so target)
if(NOT target STREQUAL "../.lxvst/Brindlesky.so")
  message(FATAL_ERROR "~/.vst/Brindlesky.so points to ${target}")
endif()
# Everything the install recorded lies in the home or the data folder.
file(STRINGS ${manifest} installed)
list(LENGTH installed count)
if(count LESS 10)
  message(FATAL_ERROR "the install recorded only ${count} files")
endif()
foreach(file IN LISTS installed)
  if(NOT file MATCHES "^(${home}|${data})/")
    message(FATAL_ERROR "installed outside the user's folders: ${file}")
  endif()
endforeach()
message(STATUS "user install checks passed")
