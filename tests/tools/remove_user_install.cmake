# Removes what tests/tools/user_install.cmake left: the scratch folder, and when that is a link to a staging folder,
# the staging folder as well.
# Run with -DWORK=<scratch folder>.

include(${CMAKE_CURRENT_LIST_DIR}/StagedForNobody.cmake)

if(IS_SYMLINK ${WORK})
  file(READ_SYMLINK ${WORK} scratch)
  get_filename_component(stage ${scratch} DIRECTORY)
  kt_is_stage(is_stage ${stage})
  if(is_stage)
    file(REMOVE_RECURSE ${stage})
  endif()
  file(REMOVE ${WORK})
endif()
file(REMOVE_RECURSE ${WORK})
