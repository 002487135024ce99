# Runs a test program as an ordinary account: when the tests run as root, as nobody (setpriv, as the user
# install does), else as the caller. Tests that only an account without root's rights can show skip
# themselves under root; run as nobody here, a skipped test fails, so they really ran. Those tests find a
# folder of another account (root's, which they may read but not write) in KT_TEST_FOREIGN_FOLDER: a
# "Factory" folder holding one preset.
# As nobody, the program runs from a copy in a staging folder (tests/tools/StagedForNobody.cmake), whatever folder
# the build lies in; the staging folder is removed afterwards.
# Run with -DPROGRAM=<test program> -DFILTER=<gtest filter> [-DSTAGE=NAME=path;...]: each path of STAGE (a file or a
# folder the test reads from the build) is staged too, and the program finds the copy in the environment as NAME.

include(${CMAKE_CURRENT_LIST_DIR}/StagedForNobody.cmake)

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_user)
set(foreign)
set(program ${PROGRAM})
set(stage)
if(uid STREQUAL "0")
  set(as_user ${KT_NOBODY})
  kt_make_stage(stage unprivileged)
  kt_stage_copy(${PROGRAM} ${stage})
  get_filename_component(name ${PROGRAM} NAME)
  set(program ${stage}/${name})
  file(WRITE ${stage}/foreign/Factory/Warm.z2i "/*@Meta\n\nAuthor:\n'y-zo'\n\n*/\n#KT=Test\n")
  execute_process(COMMAND chmod -R a+rX ${stage}/foreign)
  set(foreign KT_TEST_FOREIGN_FOLDER=${stage}/foreign)
  # The leak checker's suppressions: the program names the file in the source folder, which nobody may not enter
  # (a checkout in a private home), and a checker that cannot read its suppressions fails the program. A copy
  # beside the program is named in LSAN_OPTIONS, which the checker reads after the program's own options; the
  # caller's other options are kept.
  kt_stage_copy(${CMAKE_CURRENT_LIST_DIR}/../lsan.supp ${stage})
  string(REGEX REPLACE "(^|:)suppressions=[^:]*" "" kept "$ENV{LSAN_OPTIONS}")
  string(REGEX REPLACE "^:" "" kept "${kept}")
  set(lsan "suppressions=${stage}/lsan.supp:print_suppressions=0")
  if(NOT kept STREQUAL "")
    string(APPEND lsan ":${kept}")
  endif()
  list(APPEND foreign "LSAN_OPTIONS=${lsan}")
  foreach(entry IN LISTS STAGE)
    string(REGEX MATCH "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$" matched "${entry}")
    if(NOT matched)
      message(FATAL_ERROR "STAGE entry '${entry}' is not NAME=path")
    endif()
    set(variable ${CMAKE_MATCH_1})
    set(path ${CMAKE_MATCH_2})
    kt_stage_copy(${path} ${stage}/data)
    get_filename_component(staged ${path} NAME)
    list(APPEND foreign ${variable}=${stage}/data/${staged})
  endforeach()
else()
  get_filename_component(stage ${PROGRAM} DIRECTORY)
endif()
execute_process(COMMAND ${as_user} ${CMAKE_COMMAND} -E env ${foreign} ${program} --gtest_filter=${FILTER}
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(as_user)
  file(REMOVE_RECURSE ${stage})
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed as uid ${uid} ${as_user} (${result}):\n${out}\n${err}")
endif()
if(NOT out MATCHES "\\[  PASSED  \\]" OR (as_user AND out MATCHES "\\[  SKIPPED \\]"))
  message(FATAL_ERROR "not every test ran:\n${out}")
endif()
message(STATUS "unprivileged tests passed")
