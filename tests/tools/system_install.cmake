# The install script of the build run for the machine-wide scope into a scratch prefix: the plug-ins go where Linux
# hosts look under the prefix, the data into <prefix>/share/y-zo/Brindlesky, and nothing into the installing user's
# home, even when the build folder was configured for user installs.
# Run with -DBUILD=<build folder> -DWORK=<scratch folder> -DARCH=<x86_64-linux>.

file(REMOVE_RECURSE ${WORK})
set(home ${WORK}/home)
set(prefix ${WORK}/prefix)
file(MAKE_DIRECTORY ${home})
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${home} XDG_DATA_HOME=${home}/.local/share
  ${CMAKE_COMMAND} -DBRINDLESKY_INSTALL=system -DCMAKE_INSTALL_PREFIX=${prefix} -P ${BUILD}/cmake_install.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
# The installed module is a large sanitizer build: removed whatever the checks find.
function(fail text)
  file(REMOVE_RECURSE ${WORK})
  message(FATAL_ERROR "${text}")
endfunction()
if(NOT result EQUAL 0)
  fail("the install failed (${result}):\n${out}\n${err}")
endif()
foreach(file
    lib/clap/Brindlesky.clap lib/vst3/Brindlesky.vst3/Contents/${ARCH}/Brindlesky.so lib/lxvst/Brindlesky.so
    lib/vst3/Brindlesky.vst3/Contents/Resources/Locale/en.yzo-locale
    share/y-zo/Brindlesky/Scripts/Brindlesky.txt share/y-zo/Brindlesky/Scripts/Brindlesky_Presets.tags
    share/y-zo/Brindlesky/Scripts/Brindlesky.nksmap share/y-zo/Brindlesky/Fonts/DejaVuSans.ttf
    share/y-zo/Brindlesky/Locale/en.yzo-locale)
  if(NOT EXISTS ${prefix}/${file})
    fail("not installed: <prefix>/${file}\n${out}")
  endif()
endforeach()
# The module is one file, the CLAP one; the VST 3 and VST 2 names are relative links to it.
foreach(link lib/vst3/Brindlesky.vst3/Contents/${ARCH}/Brindlesky.so lib/lxvst/Brindlesky.so)
  if(NOT IS_SYMLINK ${prefix}/${link})
    fail("<prefix>/${link} is not a link")
  endif()
  file(READ_SYMLINK ${prefix}/${link} target)
  if(IS_ABSOLUTE "${target}")
    fail("<prefix>/${link} links to an absolute path: ${target}")
  endif()
  file(REAL_PATH ${prefix}/${link} resolved)
  file(REAL_PATH ${prefix}/lib/clap/Brindlesky.clap clap)
  if(NOT resolved STREQUAL clap)
    fail("<prefix>/${link} resolves to ${resolved}, not the CLAP file")
  endif()
endforeach()
if(IS_SYMLINK ${prefix}/lib/clap/Brindlesky.clap)
  fail("<prefix>/lib/clap/Brindlesky.clap is a link")
endif()
if(NOT EXISTS ${prefix}/share/doc/brindlesky/copyright)
  fail("no <prefix>/share/doc/brindlesky/copyright")
endif()
file(GLOB_RECURSE in_home LIST_DIRECTORIES true ${home}/*)
if(in_home)
  fail("the machine-wide install wrote into the home: ${in_home}")
endif()
file(GLOB top RELATIVE ${prefix} ${prefix}/*)
list(SORT top)
if(NOT top STREQUAL "lib;share")
  fail("the prefix holds ${top}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "system install checks passed")
