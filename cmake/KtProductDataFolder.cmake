# At install time: the folders an install puts each part into, for the install scope.
#
#   user    the installing user's: ~/.clap, ~/.vst3, ~/.lxvst (VST 2, with a link in ~/.vst), and the product's data
#           (skin, locale archives, tag vocabulary, NKS mapping) in $XDG_DATA_HOME/y-zo/Brindlesky
#           (~/.local/share/y-zo/Brindlesky); nothing outside the home
#   system  machine-wide under the install prefix: <prefix>/lib/clap, <prefix>/lib/vst3, <prefix>/lib/lxvst and
#           <prefix>/share/y-zo/Brindlesky; nothing in the installing user's home
#
# The scope is the one the build was configured with (BRINDLESKY_INSTALL), unless the caller of the install script
# set BRINDLESKY_INSTALL itself (cpack does: the package is always machine-wide).

# Sets BRINDLESKY_INSTALL to the configured scope when the caller did not choose one.
macro(kt_install_scope configured)
  if(NOT DEFINED BRINDLESKY_INSTALL OR BRINDLESKY_INSTALL STREQUAL "")
    set(BRINDLESKY_INSTALL "${configured}")
  endif()
  if(NOT BRINDLESKY_INSTALL MATCHES "^(user|system)$")
    message(FATAL_ERROR "BRINDLESKY_INSTALL is '${BRINDLESKY_INSTALL}': user or system")
  endif()
endmacro()

# The installing user's home; an install for a user needs one.
function(_kt_install_home out)
  set(_home "$ENV{HOME}")
  if(NOT IS_ABSOLUTE "${_home}")
    message(FATAL_ERROR "HOME is not set: a user install goes into the installing user's home")
  endif()
  set(${out} "${_home}" PARENT_SCOPE)
endfunction()

# kt_install_folder(<part> <out> [<override>]): the folder of one part (clap, vst3, lxvst, vst, data) in the scope,
# or the override when it is not empty. "vst" (the folder holding a link to the VST 2 file) is empty for the
# system scope and for an overridden VST 2 folder.
function(kt_install_folder part out)
  set(_override "${ARGN}")
  if(NOT _override STREQUAL "")
    set(${out} "${_override}" PARENT_SCOPE)
    return()
  endif()
  # The plug-in folders are <plugins><format>; hosts have no machine-wide ~/.vst counterpart to link into.
  if(BRINDLESKY_INSTALL STREQUAL "system")
    set(_plugins "${CMAKE_INSTALL_PREFIX}/lib/")
    set(_data "${CMAKE_INSTALL_PREFIX}/share")
    set(_with_vst_link FALSE)
  else()
    _kt_install_home(_home)
    set(_plugins "${_home}/.")
    # XDG_DATA_HOME counts only when it holds an absolute path, as the plug-in reads it.
    set(_data "$ENV{XDG_DATA_HOME}")
    if(NOT IS_ABSOLUTE "${_data}")
      set(_data "${_home}/.local/share")
    endif()
    set(_with_vst_link TRUE)
  endif()
  if(part STREQUAL "data")
    set(_folder "${_data}/y-zo/Brindlesky")
  elseif(part STREQUAL "vst" AND NOT _with_vst_link)
    set(_folder "")
  else()
    set(_folder "${_plugins}${part}")
  endif()
  set(${out} "${_folder}" PARENT_SCOPE)
endfunction()

# The product's data folder of the scope (the folder the skin and the Locale folder go into).
function(kt_product_data_folder out)
  kt_install_folder(data _folder)
  set(${out} "${_folder}" PARENT_SCOPE)
endfunction()

# kt_strip_modules(<strip program> <file>...): drops the symbols the loader does not need from installed modules;
# fails the install when a file cannot be stripped.
function(kt_strip_modules strip)
  foreach(_module IN LISTS ARGN)
    execute_process(COMMAND "${strip}" --strip-unneeded "${_module}" RESULT_VARIABLE _stripped)
    if(NOT _stripped EQUAL 0)
      message(FATAL_ERROR "${strip} could not strip ${_module}")
    endif()
  endforeach()
endfunction()
