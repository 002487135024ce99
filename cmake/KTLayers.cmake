# One static library per layer, and one declaration of which layer may use which.
#
#   kt_add_layer(NAME <target> [DEPS <layers>...] [LIBS <third-party targets>...])
#
# Sources are every .c/.cpp file below the calling folder, except in sub-folders
# that carry a CMakeLists.txt of their own (those are layers of their own).
# The calling folder is the layer's public include folder: headers are included
# by bare name ("KT_Log.h"). DEPS are the only layers whose headers this layer
# may include; the layer-include check (a CTest test) enforces it.

set(KT_WARNINGS -Wall -Wextra)

function(_kt_collect_sources out dir)
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE _all "${dir}/*.cpp" "${dir}/*.c" "${dir}/*.h" "${dir}/*.hpp")
  else()
    file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c" "${dir}/*.h" "${dir}/*.hpp")
  endif()
  file(GLOB_RECURSE _lists "${dir}/*/CMakeLists.txt")
  set(_keep)
  foreach(f IN LISTS _all)
    set(_skip OFF)
    foreach(l IN LISTS _lists)
      get_filename_component(_sub "${l}" DIRECTORY)
      string(FIND "${f}" "${_sub}/" _pos)
      if(_pos EQUAL 0)
        set(_skip ON)
      endif()
    endforeach()
    if(NOT _skip)
      list(APPEND _keep "${f}")
    endif()
  endforeach()
  set(${out} ${_keep} PARENT_SCOPE)
endfunction()

function(kt_add_layer)
  cmake_parse_arguments(L "" "NAME" "DEPS;LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  _kt_collect_sources(files "${dir}")
  set(srcs ${files})
  list(FILTER srcs INCLUDE REGEX "\\.(c|cpp)$")
  if(srcs)
    add_library(${L_NAME} STATIC ${files})
    target_include_directories(${L_NAME} PUBLIC ${dir})
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} ${L_LIBS})
    target_compile_options(${L_NAME} PRIVATE ${KT_WARNINGS})
  else()
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${dir})
    target_link_libraries(${L_NAME} INTERFACE ${L_DEPS} ${L_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KT_LAYERS ${L_NAME})
  set_property(GLOBAL PROPERTY KT_LAYER_DIR_${L_NAME} ${dir})
  set_property(GLOBAL PROPERTY KT_LAYER_DEPS_${L_NAME} ${L_DEPS})
endfunction()

# GoogleTest and the standard headers most tests include, compiled once for every test executable:
# parsing them was the larger part of compiling a test file. The header is built by a small executable of
# its own (tests/support/pch_stub.cpp) so that it carries the executables' flags; the fuzz build (clang)
# keeps plain includes.
function(kt_test_precompiled_headers target)
  if(KT_FUZZ)
    return()
  endif()
  if(NOT TARGET kt_test_pch)
    add_executable(kt_test_pch ${PROJECT_SOURCE_DIR}/tests/support/pch_stub.cpp)
    target_link_libraries(kt_test_pch PRIVATE GTest::gtest_main GTest::gmock)
    target_compile_options(kt_test_pch PRIVATE ${KT_WARNINGS})
    target_precompile_headers(kt_test_pch PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<algorithm$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<functional$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<filesystem$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<cstring$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<cmath$<ANGLE-R>>")
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  if(sources)
    # The shared header is C++ only; C files of a test compile without it.
    set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  target_precompile_headers(${target} REUSE_FROM kt_test_pch)
endfunction()

#   kt_add_layer_test(<layer> [LIBS <extra>...])
# One GoogleTest executable per layer: every .cpp below the calling folder
# (sub-folders with their own CMakeLists.txt excepted). The test command runs
# it whole (tools/run-whole-test-executables.sh); CTest still lists each case.
function(kt_add_layer_test layer)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  _kt_collect_sources(files "${CMAKE_CURRENT_SOURCE_DIR}")
  set(exe test_${layer})
  add_executable(${exe} ${files})
  target_link_libraries(${exe} PRIVATE ${layer} ${T_LIBS} kt_test_main GTest::gmock)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${exe} PRIVATE ${KT_WARNINGS})
  kt_test_precompiled_headers(${exe})
  if(NOT T_LABELS)
    set(T_LABELS fast)
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "KT_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# Programs a folder's list file runs as tests keep to a home in the build tree: each test that names its HOME gets
# every user folder and the machine-wide data folders inside that home as well, so nothing it writes lands in the
# real user's folders or, when the tests run as root, in the machine's (/usr/local/share). They go before the
# test's own variables, which CTest sets later and so keep. Call at the end of the list file, after its tests.
function(kt_tests_keep_to_their_homes)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    get_test_property(${t} ENVIRONMENT env)
    set(home "${env}")
    list(FILTER home INCLUDE REGEX "^HOME=")
    if(NOT env OR NOT home)
      continue()
    endif()
    string(REGEX REPLACE "^HOME=" "" home "${home}")
    set_tests_properties(${t} PROPERTIES ENVIRONMENT
      "XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_STATE_HOME=${home}/.local/state;XDG_DATA_DIRS=${home}/usr/local/share:${home}/usr/share;XDG_DESKTOP_DIR=${home}/Desktop;${env}")
  endforeach()
endfunction()

# The programs a folder's list file runs as tests read the tests' leak suppressions (tests/lsan.supp: what a
# library shared with a host keeps for the process's life), as the test programs do themselves; a test's own
# LSAN_OPTIONS comes after and so wins. Call at the end of the list file, after its tests.
function(kt_tests_read_leak_suppressions)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    get_test_property(${t} ENVIRONMENT env)
    if(NOT env)
      set(env "")
    endif()
    set_tests_properties(${t} PROPERTIES ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;${env}")
  endforeach()
endfunction()

# Writes the layer table the include check reads: one line per layer,
# "name|folder|allowed folder;allowed folder;..." (itself and every layer it
# may reach through DEPS).
function(kt_write_layer_table file)
  get_property(layers GLOBAL PROPERTY KT_LAYERS)
  set(out "")
  foreach(l IN LISTS layers)
    get_property(dir GLOBAL PROPERTY KT_LAYER_DIR_${l})
    set(todo ${l})
    set(seen)
    while(todo)
      list(POP_FRONT todo cur)
      if(cur IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${cur})
      get_property(d GLOBAL PROPERTY KT_LAYER_DEPS_${cur})
      foreach(x IN LISTS d)
        if(x IN_LIST layers)
          list(APPEND todo ${x})
        endif()
      endforeach()
    endwhile()
    set(allowed)
    foreach(s IN LISTS seen)
      get_property(sd GLOBAL PROPERTY KT_LAYER_DIR_${s})
      list(APPEND allowed ${sd})
    endforeach()
    string(REPLACE ";" "," allowed "${allowed}")
    string(APPEND out "${l}|${dir}|${allowed}\n")
  endforeach()
  file(WRITE ${file} "${out}")
endfunction()
