# cmake --install of a user-scope build as an ordinary user (when the tests run as root: as nobody, who may write
# only the scratch folder) into a scratch HOME and XDG_DATA_HOME: every part lands where a Linux host and the
# plug-in look, and nothing lands anywhere else.
# As nobody, the install runs from a staged copy of what it reads (its scripts, with the build and source folders
# renamed to the copies, and the files they install) in a staging folder (tests/tools/StagedForNobody.cmake), so the
# build may lie in a folder nobody cannot enter; the scratch folder is then a link to the home and data folders
# in the staging folder, and tests/tools/remove_user_install.cmake removes both.
# Run with -DBUILD=<build folder> -DSOURCE=<source folder> -DWORK=<scratch folder> -DARCH=<x86_64-linux>.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/StagedForNobody.cmake)

execute_process(COMMAND ${CMAKE_COMMAND} -DWORK=${WORK} -P ${CMAKE_CURRENT_LIST_DIR}/remove_user_install.cmake)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_user)
set(install_from ${BUILD})
if(uid STREQUAL "0")
  set(as_user ${KT_NOBODY})
  kt_make_stage(stage user-install)
  # The install scripts, each naming the copies instead of the build and source folders.
  set(staged_build ${stage}/build)
  set(staged_source ${stage}/source)
  file(GLOB_RECURSE scripts RELATIVE ${BUILD} ${BUILD}/cmake_install.cmake)
  set(named)
  foreach(script IN LISTS scripts)
    file(READ ${BUILD}/${script} text)
    string(REGEX MATCHALL "\"/[^\"$]*\"" paths "${text}")
    list(APPEND named ${paths})
    string(REPLACE "${BUILD}/" "${staged_build}/" text "${text}")
    string(REPLACE "${SOURCE}/" "${staged_source}/" text "${text}")
    file(WRITE ${staged_build}/${script} "${text}")
  endforeach()
  # The files they install or include.
  list(REMOVE_DUPLICATES named)
  foreach(path IN LISTS named)
    string(REPLACE "\"" "" path "${path}")
    string(FIND "${path}" "${BUILD}/" in_build)
    string(FIND "${path}" "${SOURCE}/" in_source)
    if(path MATCHES "/cmake_install\\.cmake$" OR NOT EXISTS ${path})
      continue()
    elseif(in_build EQUAL 0)
      string(REPLACE "${BUILD}/" "${staged_build}/" copy "${path}")
    elseif(in_source EQUAL 0)
      string(REPLACE "${SOURCE}/" "${staged_source}/" copy "${path}")
    else()
      continue()
    endif()
    get_filename_component(folder ${copy} DIRECTORY)
    kt_stage_copy(${path} ${folder})
  endforeach()
  # What those include by their own folder.
  kt_stage_copy(${SOURCE}/cmake ${staged_source})
  execute_process(COMMAND chmod -R a+rX ${stage})
  set(install_from ${staged_build})
  set(scratch ${stage}/work)
  file(MAKE_DIRECTORY ${scratch})
  file(CREATE_LINK ${scratch} ${WORK} SYMBOLIC)
else()
  set(scratch ${WORK})
endif()
set(home ${scratch}/home)
set(data ${scratch}/data)
file(MAKE_DIRECTORY ${home} ${data})
set(manifest ${install_from}/install_manifest.txt)
file(REMOVE ${manifest})
if(as_user)
  execute_process(COMMAND chown -R 65534:65534 ${scratch} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot hand ${scratch} to nobody")
  endif()
  # cmake --install writes the list of what it installed into the build folder: the one file outside the home the
  # user may write.
  file(TOUCH ${manifest})
  file(CHMOD ${manifest} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE WORLD_READ WORLD_WRITE)
endif()
execute_process(COMMAND ${as_user} ${CMAKE_COMMAND} -E env HOME=${home} XDG_DATA_HOME=${data}
  ${CMAKE_COMMAND} --install ${install_from} WORKING_DIRECTORY ${scratch}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the install failed (${result}):\n${out}\n${err}")
endif()
file(STRINGS ${manifest} installed)
# The staged inputs have served; the installed files stay for the tests of the installed plug-in.
if(as_user)
  file(REMOVE_RECURSE ${staged_build} ${staged_source})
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
# Each copy of the module is stripped: no symbol table, no debug lines.
foreach(module ${home}/.clap/Brindlesky.clap ${home}/.lxvst/Brindlesky.so
    ${home}/.vst3/Brindlesky.vst3/Contents/${ARCH}/Brindlesky.so)
  execute_process(COMMAND readelf --wide --section-headers ${module} OUTPUT_VARIABLE sections RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR sections MATCHES " \\.(symtab|debug_[a-z]+) ")
    message(FATAL_ERROR "not stripped: ${module}")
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
