# The package's post-build step (cmake/DebInstalledSize.cmake) over a small package laid out as ours is: a 300 KiB
# file in one folder and two links to it in others. Installed-Size counts the file once, and the package still
# holds the file, the links as links, and its checksums.
# Run with -DSCRIPT=<DebInstalledSize.cmake> -DWORK=<scratch folder>.

file(REMOVE_RECURSE ${WORK})
function(fail text)
  file(REMOVE_RECURSE ${WORK})
  message(FATAL_ERROR "${text}")
endfunction()
file(WRITE ${WORK}/project/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(sizes VERSION 1.0 LANGUAGES NONE)
string(REPEAT "0123456789abcdef" 19200 bytes)
file(WRITE ${PROJECT_BINARY_DIR}/module.so "${bytes}")
install(FILES ${PROJECT_BINARY_DIR}/module.so DESTINATION lib/clap)
install(CODE [[
  foreach(format vst3 lxvst)
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/${format}")
    file(CREATE_LINK ../clap/module.so "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/${format}/module.so" SYMBOLIC)
  endforeach()
]])
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sizes)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "y-zo <support@y-zo.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_POST_BUILD_SCRIPTS ${SCRIPT})
include(CPack)
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/project -B ${WORK}/build -DSCRIPT=${SCRIPT}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  fail("the package's project does not configure:\n${out}\n${err}")
endif()
execute_process(COMMAND cpack -G DEB WORKING_DIRECTORY ${WORK}/build RESULT_VARIABLE result OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(GLOB deb ${WORK}/build/sizes_*.deb)
if(NOT result EQUAL 0 OR NOT deb)
  fail("cpack failed:\n${out}\n${err}")
endif()
execute_process(COMMAND dpkg-deb --field ${deb} Installed-Size OUTPUT_VARIABLE size OUTPUT_STRIP_TRAILING_WHITESPACE)
# 300 KiB of file, a few KiB of folders and links; each link counted as a copy would make it over 900.
if(NOT size MATCHES "^[0-9]+$" OR size LESS 300 OR size GREATER 320)
  fail("Installed-Size is '${size}' for one 300 KiB file")
endif()
execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE contents)
foreach(entry "-rw-r--r-- root/root +307200 [^\n]* ./usr/lib/clap/module.so"
    "lrwxrwxrwx root/root [^\n]* ./usr/lib/vst3/module.so -> ../clap/module.so"
    "lrwxrwxrwx root/root [^\n]* ./usr/lib/lxvst/module.so -> ../clap/module.so")
  if(NOT contents MATCHES "${entry}")
    fail("the package lacks ${entry}:\n${contents}")
  endif()
endforeach()
execute_process(COMMAND dpkg-deb --info ${deb} md5sums RESULT_VARIABLE result OUTPUT_VARIABLE sums)
if(NOT result EQUAL 0 OR NOT sums MATCHES "usr/lib/clap/module.so")
  fail("the package lost its checksums:\n${sums}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "installed size checks passed")
