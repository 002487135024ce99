# At install time: the product's machine-wide data folder, y-zo/Brindlesky under the first absolute
# XDG_DATA_DIRS entry (else /usr/local/share), the folder the plug-in's editor and locale read.
function(kt_product_data_folder out)
  set(_data "/usr/local/share")
  string(REPLACE ":" ";" _dirs "$ENV{XDG_DATA_DIRS}")
  foreach(_dir IN LISTS _dirs)
    if(IS_ABSOLUTE "${_dir}")
      set(_data "${_dir}")
      break()
    endif()
  endforeach()
  set(${out} "${_data}/y-zo/Brindlesky" PARENT_SCOPE)
endfunction()
