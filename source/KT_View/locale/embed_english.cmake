# Writes the English string tables into a C++ source, so the editor shows its English texts even where no
# locale archive is installed. Called at build time:
#   cmake -DSOURCE=<en folder> -DOUTPUT=<file.cpp> -P embed_english.cmake
# The common tables ("strings/*.json", in name order) come first and the Linux table last, the order the
# archive's tables are read in.
file(GLOB _tables "${SOURCE}/strings/*.json")
list(SORT _tables)
list(APPEND _tables "${SOURCE}/strings_linux.json")
set(_body "")
foreach(_table IN LISTS _tables)
  if(EXISTS "${_table}")
    file(READ "${_table}" _text)
    string(FIND "${_text}" ")kt_en\"" _clash)
    if(NOT _clash EQUAL -1)
      message(FATAL_ERROR "${_table} holds the literal's closing delimiter")
    endif()
    string(APPEND _body "    R\"kt_en(${_text})kt_en\",\n")
  endif()
endforeach()
set(_out "// Generated from the English locale source; do not edit.\n")
string(APPEND _out "extern const char* const kKtEnglishTables[];\n")
string(APPEND _out "const char* const kKtEnglishTables[] = {\n${_body}    nullptr,\n};\n")
file(WRITE "${OUTPUT}" "${_out}")
