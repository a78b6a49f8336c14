# Script mode: writes a C++ source holding a file's bytes as a std::string_view.
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DNAMESPACE=<ns> -DSYMBOL=<name> -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(LENGTH "${hex}" hex_length)
math(EXPR length "${hex_length} / 2")
file(WRITE "${OUTPUT}"
  "// Written by the build from ${INPUT}; edit that file instead.\n"
  "#include <string_view>\n"
  "namespace ${NAMESPACE} {\n"
  "namespace {\n"
  "const unsigned char bytes[] = {${bytes} 0};\n"
  "}\n"
  "extern const std::string_view ${SYMBOL}(reinterpret_cast<const char*>(bytes), ${length});\n"
  "}\n")
