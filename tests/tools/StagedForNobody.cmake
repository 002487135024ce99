# A folder the unprivileged account (nobody) can enter, for what it must read or run when the tests run as root.
# The checkout may sit in a folder other accounts cannot enter (a clone under `mktemp -d`, a home of mode 0700), so
# nothing the account uses is reached through the build or source folders: it is copied here first. The folder is
# made in $TMPDIR (/tmp when unset) and is the caller's to remove.

set(KT_NOBODY setpriv --reuid=65534 --regid=65534 --clear-groups)

# kt_make_stage(<out> <tag>): a fresh folder of mode 0755 named brindlesky-<tag>-XXXXXX; fails when nobody cannot
# enter it.
function(kt_make_stage out tag)
  set(_temp "$ENV{TMPDIR}")
  if(NOT IS_ABSOLUTE "${_temp}")
    set(_temp /tmp)
  endif()
  execute_process(COMMAND mktemp -d "${_temp}/brindlesky-${tag}-XXXXXX" OUTPUT_VARIABLE _stage
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0 OR NOT IS_DIRECTORY "${_stage}")
    message(FATAL_ERROR "cannot make a staging folder in ${_temp}")
  endif()
  file(CHMOD "${_stage}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  execute_process(COMMAND ${KT_NOBODY} test -x "${_stage}" RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    file(REMOVE_RECURSE "${_stage}")
    message(FATAL_ERROR "nobody cannot enter ${_temp}: set TMPDIR to a folder every account can enter")
  endif()
  set(${out} "${_stage}" PARENT_SCOPE)
endfunction()

# kt_stage_copy(<source> <destination folder>): copies a file or a folder (links kept as links) into the stage,
# readable by every account, programs and folders enterable.
function(kt_stage_copy source destination)
  file(MAKE_DIRECTORY "${destination}")
  execute_process(COMMAND cp -a "${source}" "${destination}/" RESULT_VARIABLE _result ERROR_VARIABLE _error)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "cannot stage ${source}: ${_error}")
  endif()
  get_filename_component(_name "${source}" NAME)
  execute_process(COMMAND chmod -R a+rX "${destination}/${_name}")
endfunction()

# kt_is_stage(<out> <folder>): whether folder is one kt_make_stage makes (so a cleanup never removes anything else).
function(kt_is_stage out folder)
  get_filename_component(_name "${folder}" NAME)
  get_filename_component(_parent "${folder}" DIRECTORY)
  if(_name MATCHES "^brindlesky-[a-z-]+-[A-Za-z0-9]+$" AND IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}"
     AND NOT _parent STREQUAL "")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
