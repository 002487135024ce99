# Runs a test program as an ordinary account: when the tests run as root, as nobody (setpriv, as the user
# install does), else as the caller. Tests that only an account without root's rights can show skip
# themselves under root; run as nobody here, a skipped test fails, so they really ran. Those tests find a
# folder of another account (root's, which they may read but not write) in KT_TEST_FOREIGN_FOLDER: a
# "Factory" folder holding one preset.
# Run with -DPROGRAM=<test program> -DFILTER=<gtest filter> -DWORK=<scratch folder>.

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_user)
set(foreign)
if(uid STREQUAL "0")
  set(as_user setpriv --reuid=65534 --regid=65534 --clear-groups)
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/foreign/Factory/Warm.z2i "/*@Meta\n\nAuthor:\n'y-zo'\n\n*/\n#KT=Test\n")
  foreach(folder ${WORK} ${WORK}/foreign ${WORK}/foreign/Factory)
    file(CHMOD ${folder} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  endforeach()
  set(foreign KT_TEST_FOREIGN_FOLDER=${WORK}/foreign)
endif()
execute_process(COMMAND ${as_user} ${CMAKE_COMMAND} -E env ${foreign} ${PROGRAM} --gtest_filter=${FILTER}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed as uid ${uid} ${as_user} (${result}):\n${out}\n${err}")
endif()
if(NOT out MATCHES "\\[  PASSED  \\]" OR (as_user AND out MATCHES "\\[  SKIPPED \\]"))
  message(FATAL_ERROR "not every test ran:\n${out}")
endif()
message(STATUS "unprivileged tests passed")
