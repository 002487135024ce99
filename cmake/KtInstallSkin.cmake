# Installs the built skin's own files (Scripts, Images, Fonts; the list in the skin folder,
# cmake/KtSkinFiles.cmake) into the product's data folder, the folder the editor reads it from. A skin already
# there that differs from the new one (a user may have edited it with the skin editor) is first copied whole
# into the product's "Backups" folder, so nothing is lost.
#
# Set before including: KT_SKIN_BUILT (the built skin folder), KT_SKIN_DEST (the product's data folder).

include("${CMAKE_CURRENT_LIST_DIR}/KtSkinFiles.cmake")
set(_kt_skin_parts Scripts Images Fonts)
kt_skin_files("${KT_SKIN_BUILT}" _kt_skin_files)
set(_kt_skin_changed FALSE)
# A file of the user's own that the new skin does not have stays where it is and is no change.
foreach(_file IN LISTS _kt_skin_files)
  if(EXISTS "${KT_SKIN_DEST}/${_file}")
    file(SHA256 "${KT_SKIN_BUILT}/${_file}" _new_hash)
    file(SHA256 "${KT_SKIN_DEST}/${_file}" _old_hash)
    if(NOT _new_hash STREQUAL _old_hash)
      set(_kt_skin_changed TRUE)
    endif()
  endif()
endforeach()
if(_kt_skin_changed)
  string(TIMESTAMP _stamp "%Y-%m-%d %H.%M.%S")
  set(_backup "${KT_SKIN_DEST}/Backups/Skin ${_stamp}")
  set(_n 1)
  while(EXISTS "${_backup}")
    math(EXPR _n "${_n} + 1")
    set(_backup "${KT_SKIN_DEST}/Backups/Skin ${_stamp} ${_n}")
  endwhile()
  foreach(_part IN LISTS _kt_skin_parts)
    if(EXISTS "${KT_SKIN_DEST}/${_part}")
      file(COPY "${KT_SKIN_DEST}/${_part}" DESTINATION "${_backup}")
    endif()
  endforeach()
  message(STATUS "Skin backup: ${_backup}")
endif()
kt_install_skin_files("${KT_SKIN_BUILT}" "${KT_SKIN_DEST}")
