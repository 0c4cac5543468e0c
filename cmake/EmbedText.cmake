# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAMESPACE=<ns> -DNAME=<function> -P EmbedText.cmake
# writes a source defining std::string_view <NAMESPACE>::<NAME>() that returns INPUT's bytes verbatim,
# as one raw string literal whose delimiter is chosen so that it never occurs in the text.
cmake_minimum_required(VERSION 3.25)
foreach(arg INPUT OUTPUT NAMESPACE NAME)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "EmbedText.cmake needs -D${arg}=...")
  endif()
endforeach()

file(READ "${INPUT}" text)
# A raw string ends at the first )delim" in its text, so try delimiters until none occurs in it.
set(delimiter "")
foreach(index RANGE 0 999)
  string(FIND "${text}" ")qv${index}\"" found)
  if(found EQUAL -1)
    set(delimiter "qv${index}")
    break()
  endif()
endforeach()
if(delimiter STREQUAL "")
  message(FATAL_ERROR "EmbedText.cmake found no raw-string delimiter for ${INPUT}")
endif()

get_filename_component(source_name "${INPUT}" NAME)
set(content "// Generated from ${source_name} at build time; edit that file instead.\n")
string(APPEND content "#include <string_view>\n\nnamespace ${NAMESPACE} {\n\n")
string(APPEND content "std::string_view ${NAME}() {\n  static constexpr std::string_view text = R\"${delimiter}(")
string(APPEND content "${text}")
string(APPEND content ")${delimiter}\";\n  return text;\n}\n\n}  // namespace ${NAMESPACE}\n")

file(WRITE "${OUTPUT}" "${content}")
