# kt_snapshot draws the product's editor from a skin folder and leaves that folder as it found it: the editor
# it runs (its preset browser opened, which builds the tags database) writes nothing into the skin, so the next
# install copies nothing a drawing made. Nor into the home of the user who runs it: the tool works in a home of
# its own, so the user's preferences, preset database and presets are neither read nor rewritten. Runs on a copy
# of the built skin with the locale beside it, as an installed data folder holds them, for a user whose home holds a
# preferences file of theirs; the editor finds its locale there and logs no error.
# Run with -DBUILD=<build folder> -DWORK=<scratch folder> -DSNAPSHOT=<kt_snapshot>.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/user/home ${WORK}/user/data/y-zo/Brindlesky ${WORK}/share)
file(WRITE ${WORK}/user/data/y-zo/Brindlesky/com.y-zo.Brindlesky.Preferences.txt "GUI_Scale=2\n")
file(COPY ${BUILD}/skin DESTINATION ${WORK})
set(skin ${WORK}/skin)
file(COPY ${BUILD}/locale/en.yzo-locale DESTINATION ${skin}/Locale)

# The folder's files with their hashes, and its folders.
function(folder_state folder out)
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
  list(SORT files)
  set(state)
  foreach(file IN LISTS files)
    if(IS_DIRECTORY ${folder}/${file})
      list(APPEND state "${file}/")
    else()
      file(SHA256 ${folder}/${file} hash)
      list(APPEND state "${file} ${hash}")
    endif()
  endforeach()
  set(${out} "${state}" PARENT_SCOPE)
endfunction()

folder_state(${skin} before)
folder_state(${WORK}/user user_before)
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/user/home XDG_DATA_HOME=${WORK}/user/data
  XDG_DATA_DIRS=${WORK}/share XDG_CONFIG_HOME=${WORK}/user/home/.config
  ${SNAPSHOT} --editor ${skin} --ticks 3 --press PresetBrowse,_SearchButton --out ${WORK}/browser.png
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/browser.png)
  message(FATAL_ERROR "kt_snapshot failed (${result}):\n${out}\n${err}")
endif()
if("${out}${err}" MATCHES "[^\n]*ERROR[^\n]*")
  message(FATAL_ERROR "kt_snapshot logged an error: ${CMAKE_MATCH_0}")
endif()
foreach(what IN ITEMS skin user)
  if(what STREQUAL skin)
    folder_state(${skin} after)
  else()
    set(before "${user_before}")
    folder_state(${WORK}/user after)
  endif()
  if(NOT before STREQUAL after)
    string(REPLACE ";" "\n" before_text "${before}")
    string(REPLACE ";" "\n" after_text "${after}")
    message(FATAL_ERROR "the snapshot changed the ${what} folder.\nbefore:\n${before_text}\nafter:\n${after_text}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
message(STATUS "skin and home left unchanged")
