# Script mode: writes the header naming a module's bitmap ids, one constant per line of
# its bitmap list ("id NAME width height bpp what"): BITMAP_<NAME> = id.
#   cmake -DLIST=<bitmaps.txt> -DSHOWN_AS=<its path in the source tree> -DOUTPUT=<header> -P bitmap_header.cmake
# The artwork program reads the whole line and reports any other fault of the list.
file(STRINGS "${LIST}" lines)
set(constants "")
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9A-Fa-fx]+)[ \t]+([A-Z][A-Z0-9_]*)[ \t]")
    message(FATAL_ERROR "${LIST}:${number}: expected: id NAME width height bpp what, "
                        "the NAME of upper case letters, digits and '_'")
  endif()
  string(APPEND constants "inline constexpr u32 BITMAP_${CMAKE_MATCH_2} = ${CMAKE_MATCH_1};\n")
endforeach()
file(WRITE "${OUTPUT}.new"
  "// Generated from ${SHOWN_AS}; edit that list instead. The module's bitmap ids, named\n"
  "// once for the module's records and its painter alike.\n"
  "#pragma once\n"
  "\n"
  "#include \"gauge.h\"\n"
  "\n"
  "${constants}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
