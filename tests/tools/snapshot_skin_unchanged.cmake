# kt_snapshot draws the product's editor from a skin folder and leaves that folder as it found it: the editor
# it runs (its preset browser opened, which builds the tags database) writes nothing into the skin, so the next
# install copies nothing a drawing made. Runs on a copy of the built skin in a scratch home of its own.
# Run with -DBUILD=<build folder> -DWORK=<scratch folder> -DSNAPSHOT=<kt_snapshot>.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/data ${WORK}/share)
file(COPY ${BUILD}/skin DESTINATION ${WORK})
set(skin ${WORK}/skin)

function(skin_state out)
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE ${skin} ${skin}/*)
  list(SORT files)
  set(state)
  foreach(file IN LISTS files)
    if(IS_DIRECTORY ${skin}/${file})
      list(APPEND state "${file}/")
    else()
      file(SHA256 ${skin}/${file} hash)
      list(APPEND state "${file} ${hash}")
    endif()
  endforeach()
  set(${out} "${state}" PARENT_SCOPE)
endfunction()

skin_state(before)
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_DATA_HOME=${WORK}/data
  XDG_DATA_DIRS=${WORK}/share XDG_CONFIG_HOME=${WORK}/home/.config
  ${SNAPSHOT} --editor ${skin} --ticks 3 --press PresetBrowse,_SearchButton --out ${WORK}/browser.png
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/browser.png)
  message(FATAL_ERROR "kt_snapshot failed (${result}):\n${out}\n${err}")
endif()
# The browser was drawn with its tags, from a tags database built outside the skin.
file(GLOB_RECURSE built ${WORK}/data/*.tagsdb)
if(NOT built)
  message(FATAL_ERROR "no tags database was built in the user's data folder")
endif()
skin_state(after)
if(NOT before STREQUAL after)
  string(REPLACE ";" "\n" before_text "${before}")
  string(REPLACE ";" "\n" after_text "${after}")
  message(FATAL_ERROR "the snapshot changed the skin it read.\nbefore:\n${before_text}\nafter:\n${after_text}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "skin left unchanged")
