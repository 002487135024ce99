# The files of a built skin folder: the list kt_make_skin writes into it ("skin-files.txt", one path relative to
# the folder a line). Installs copy these files and nothing else a tool may have left in the folder.

# The skin's own files (relative paths) into out; a folder without a list is an error.
function(kt_skin_files built out)
  if(NOT EXISTS "${built}/skin-files.txt")
    message(FATAL_ERROR "${built} has no skin-files.txt: build the skin with kt_make_skin (target brindlesky_skin)")
  endif()
  file(STRINGS "${built}/skin-files.txt" _files)
  set(_own)
  foreach(_file IN LISTS _files)
    # Only paths inside the skin's parts: a damaged list must not reach outside the folders it installs.
    if(_file MATCHES "^(Scripts|Images|Fonts)/" AND NOT _file MATCHES "(^|/)\\.\\.(/|$)")
      list(APPEND _own "${_file}")
    else()
      message(FATAL_ERROR "${built}/skin-files.txt names '${_file}', which is not a file of the skin")
    endif()
  endforeach()
  set(${out} ${_own} PARENT_SCOPE)
endfunction()

# Copies the skin's own files from the built folder into dest, each to the same relative path.
function(kt_install_skin_files built dest)
  kt_skin_files("${built}" _files)
  foreach(_file IN LISTS _files)
    get_filename_component(_dir "${_file}" DIRECTORY)
    file(INSTALL "${built}/${_file}" DESTINATION "${dest}/${_dir}")
  endforeach()
  # file(INSTALL) records what it wrote in this variable, which a function has a copy of: hand it back, or the
  # install manifest (and the uninstall that reads it) would miss the skin.
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} PARENT_SCOPE)
endfunction()
