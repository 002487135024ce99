# Configures a small outer project that takes the checkout in with add_subdirectory (tests, benchmarks and fuzz
# targets off, so only the configure runs): the configure succeeds, and what the project makes at configure time
# or names for its build and install lies in its own build folder, not the outer project's.
# Run with -DSOURCE=<checkout> -DWORK=<scratch folder> -DGENERATOR=<generator> -DC_COMPILER=<cc> -DCXX_COMPILER=<c++>.

file(REMOVE_RECURSE ${WORK})
set(outer ${WORK}/outer)
set(build ${WORK}/build)
file(WRITE ${outer}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(Outer LANGUAGES C CXX)
add_subdirectory(\"${SOURCE}\" brindlesky)
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${outer} -B ${build} -G ${GENERATOR}
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Debug
  -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF -DKT_FUZZ=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
function(fail text)
  file(REMOVE_RECURSE ${WORK})
  message(FATAL_ERROR "${text}")
endfunction()
if(NOT result EQUAL 0)
  fail("the outer project does not configure (${result}):\n${out}\n${err}")
endif()
set(own ${build}/brindlesky)
# Built files are named in the project's build folder.
file(STRINGS ${build}/CMakeCache.txt bundle REGEX "^KT_VST3_BUNDLE:")
if(NOT bundle STREQUAL "KT_VST3_BUNDLE:INTERNAL=${own}/Brindlesky.vst3")
  fail("the VST 3 bundle is built as ${bundle}")
endif()
# What the configure writes (the package's changelog) is there too, and nothing of it beside the outer project's.
if(NOT EXISTS ${own}/debian/changelog.gz OR EXISTS ${build}/debian)
  fail("the package's changelog is not in ${own}/debian")
endif()
# The install scripts read the project's own cmake files.
file(READ ${own}/source/plugin/cmake_install.cmake script)
string(FIND "${script}" "include(\"${SOURCE}/cmake/KtProductDataFolder.cmake\")" found)
if(found LESS 0)
  fail("the plug-in's install does not include ${SOURCE}/cmake/KtProductDataFolder.cmake")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "subproject checks passed")
