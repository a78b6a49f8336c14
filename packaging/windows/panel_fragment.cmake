# Writes the panel.cfg fragment of the Windows package from a panel file of the host:
# its panel size and gauge lines, with Windows line ends.
#   cmake -DPANEL=<panel file> -DOUT=<fragment> -DPRODUCT=<name> -P panel_fragment.cmake
file(STRINGS ${PANEL} lines)
set(fragment
  "// ${PRODUCT}: the twenty-one gauges of the main panel, for the [Window00] section"
  "// of an aircraft's panel.cfg. Each line: module!gauge, left, top, width in pixels."
  "[Window00]")
set(gauges 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^size_mm=" OR line MATCHES "^gauge[0-9]+=")
    list(APPEND fragment "${line}")
  endif()
  if(line MATCHES "^gauge[0-9]+=")
    math(EXPR gauges "${gauges} + 1")
  endif()
endforeach()
if(NOT gauges EQUAL 21)
  message(FATAL_ERROR "${PANEL} places ${gauges} gauges, not the twenty-one of the package")
endif()
list(JOIN fragment "\r\n" text)
file(WRITE ${OUT} "${text}\r\n")
