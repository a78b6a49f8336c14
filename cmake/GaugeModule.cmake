# gauge_module(<Module> [DESCRIPTION <text>] SOURCES ... BITMAPS <list> [LIBRARIES ...])
#
# Builds one module: a shared library named <Module>.so (<Module>.gau on Windows) in the
# gauges folder, exporting only Linkage and ImportTable, with its declared bitmaps
# embedded (Windows: BITMAP resources; elsewhere: the gauge_bitmaps section). A module
# with a DESCRIPTION is a deliverable: it is installed (cmake/Packaging.cmake), and on
# Windows it carries a version resource whose file description is that text.
#
# The bitmap list names each id once: the build writes <folder>_bitmaps.h (folder: the
# list's folder, e.g. engine_bitmaps.h) with a constant BITMAP_<NAME> per line, which the
# module's sources and its painter include.
#
# The bitmaps are drawn by artwork_<Module>, a native program built from the module's own
# sources, its painter tools/painter/paint_<folder>.cpp (paint_by_kind.cpp for a module
# without one) and the painter's common part (tools/): it reads the module's records to
# place scale marks, numerals and needles where the calibration tables put them. It also
# writes the .bmp files (bitmaps/<Module>/) and a contact sheet for review
# (contact_sheets/<Module>.png). Modules that share one bitmap list share the first one's
# artwork program and header.

set(GAUGE_TOOLS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tools)
if(GAUGE_HOST_TOOLS_DIR OR WIN32 OR CMAKE_CROSSCOMPILING)
  if(NOT GAUGE_HOST_TOOLS_DIR)
    set(GAUGE_HOST_TOOLS_DIR ${CMAKE_SOURCE_DIR}/build/tools)
  endif()
  if(NOT IS_DIRECTORY ${GAUGE_HOST_TOOLS_DIR})
    message(FATAL_ERROR "This build runs generators of the native build: build the native preset first "
                        "(expected ${GAUGE_HOST_TOOLS_DIR}), or set GAUGE_HOST_TOOLS_DIR.")
  endif()
  set(GAUGE_DRAWS_ARTWORK OFF)
else()
  set(GAUGE_DRAWS_ARTWORK ON)
endif()

set(GAUGE_PAINTER_DIR ${CMAKE_SOURCE_DIR}/tools/painter)

# The header naming the bitmap ids of `bitmap_list`, written once per list; its path in
# `out_header`.
function(gauge_bitmap_header bitmap_list list_key out_header)
  cmake_path(GET bitmap_list PARENT_PATH list_dir)
  cmake_path(GET list_dir FILENAME folder)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/${folder}_bitmaps.h)
  get_property(written GLOBAL PROPERTY GAUGE_BITMAP_HEADER_${list_key})
  if(NOT written)
    set_property(GLOBAL PROPERTY GAUGE_BITMAP_HEADER_${list_key} ${header})
    cmake_path(RELATIVE_PATH bitmap_list BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE shown_as)
    add_custom_command(OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -DLIST=${bitmap_list} -DSHOWN_AS=${shown_as} -DOUTPUT=${header}
              -P ${CMAKE_SOURCE_DIR}/cmake/bitmap_header.cmake
      DEPENDS ${bitmap_list} ${CMAKE_SOURCE_DIR}/cmake/bitmap_header.cmake
      COMMENT "Naming the bitmaps of ${shown_as}")
  endif()
  set(${out_header} ${header} PARENT_SCOPE)
endfunction()

# The painter source of the module whose bitmap list is `bitmap_list`.
function(gauge_painter_source bitmap_list out_source)
  cmake_path(GET bitmap_list PARENT_PATH list_dir)
  cmake_path(GET list_dir FILENAME folder)
  if(EXISTS ${GAUGE_PAINTER_DIR}/paint_${folder}.cpp)
    set(${out_source} ${GAUGE_PAINTER_DIR}/paint_${folder}.cpp PARENT_SCOPE)
  else()
    set(${out_source} ${GAUGE_PAINTER_DIR}/paint_by_kind.cpp PARENT_SCOPE)
  endif()
endfunction()

# The artwork program of a module, and what a build step running it depends on.
function(gauge_artwork_program name sources libraries bitmap_list list_key out_program out_depends)
  get_property(owner GLOBAL PROPERTY GAUGE_ARTWORK_OWNER_${list_key})
  if(owner)
    set(program_name artwork_${owner})
  else()
    set(program_name artwork_${name})
    set_property(GLOBAL PROPERTY GAUGE_ARTWORK_OWNER_${list_key} ${name})
    if(GAUGE_DRAWS_ARTWORK)
      gauge_painter_source(${bitmap_list} painter)
      add_executable(${program_name} ${sources} ${painter})
      target_link_libraries(${program_name} PRIVATE gauge_artwork_main gauge_framework ${libraries})
      # The painter includes the module's own headers for the dial maths they share.
      target_include_directories(${program_name} PRIVATE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>
                                 ${CMAKE_CURRENT_SOURCE_DIR})
      target_compile_definitions(${program_name} PRIVATE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
      set_target_properties(${program_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GAUGE_TOOLS_OUTPUT_DIR})
    endif()
  endif()
  if(GAUGE_DRAWS_ARTWORK)
    set(${out_program} $<TARGET_FILE:${program_name}> PARENT_SCOPE)
    set(${out_depends} ${program_name} PARENT_SCOPE)
  else()
    set(${out_program} ${GAUGE_HOST_TOOLS_DIR}/${program_name} PARENT_SCOPE)
    set(${out_depends} ${GAUGE_HOST_TOOLS_DIR}/${program_name} PARENT_SCOPE)
  endif()
endfunction()

function(gauge_module name)
  cmake_parse_arguments(ARG "" "BITMAPS;DESCRIPTION" "SOURCES;LIBRARIES" ${ARGN})
  set(bitmap_list ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_BITMAPS})
  set(bitmap_dir ${CMAKE_BINARY_DIR}/bitmaps/${name})
  set(sheet_dir ${CMAKE_BINARY_DIR}/contact_sheets)
  file(MAKE_DIRECTORY ${bitmap_dir} ${sheet_dir})
  string(MAKE_C_IDENTIFIER ${bitmap_list} list_key)
  set(sources)
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE absolute)
    list(APPEND sources ${absolute})
  endforeach()

  gauge_bitmap_header(${bitmap_list} ${list_key} bitmap_header)
  list(APPEND sources ${bitmap_header})
  cmake_path(GET bitmap_header PARENT_PATH header_dir)

  add_library(${name} SHARED ${ARG_SOURCES} ${bitmap_header})
  target_link_libraries(${name} PRIVATE gauge_framework ${ARG_LIBRARIES})
  target_include_directories(${name} PRIVATE ${header_dir})
  set_target_properties(${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${GAUGE_OUTPUT_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${GAUGE_OUTPUT_DIR})

  gauge_artwork_program(${name} "${sources}" "${ARG_LIBRARIES}" ${bitmap_list} ${list_key} artwork artwork_depends)
  # Every module and its bitmap list, for the tests that read the built files back.
  set_property(GLOBAL APPEND PROPERTY GAUGE_MODULE_BITMAP_LISTS "${name}|${bitmap_list}")
  set(draw ${artwork} --module ${name} --list ${bitmap_list} --bmp-dir ${bitmap_dir} --sheet ${sheet_dir}/${name}.png)

  if(WIN32)
    set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_bitmaps.rc)
    add_custom_command(OUTPUT ${rc_file}
      COMMAND ${draw} --rc ${rc_file}
      BYPRODUCTS ${sheet_dir}/${name}.png
      DEPENDS ${bitmap_list} ${artwork_depends}
      COMMENT "Drawing the bitmaps of ${name}")
    target_sources(${name} PRIVATE ${rc_file})
    if(ARG_DESCRIPTION)
      gauge_version_resource(${name} "${ARG_DESCRIPTION}")
    endif()
    set_target_properties(${name} PROPERTIES SUFFIX ${GAUGE_MODULE_SUFFIX})
    # Stripped at link: a .gau carries no symbols nor debug sections. No runtime
    # pseudo-relocations, so the start code needs no relocator (module_start_windows.cpp).
    target_link_libraries(${name} PRIVATE module_start_windows)
    target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++ -Wl,--no-undefined -Wl,--disable-runtime-pseudo-reloc -s)
  else()
    set(blob ${CMAKE_CURRENT_BINARY_DIR}/${name}_bitmaps.bin)
    set(embed ${CMAKE_CURRENT_BINARY_DIR}/${name}_bitmaps.cpp)
    add_custom_command(OUTPUT ${blob}
      COMMAND ${draw} --blob ${blob}
      BYPRODUCTS ${sheet_dir}/${name}.png
      DEPENDS ${bitmap_list} ${artwork_depends}
      COMMENT "Drawing the bitmaps of ${name}")
    # Written only when it changes, so configuring again rebuilds nothing.
    string(CONCAT embed_text
      "// Generated: the module's bitmaps, in a section the host reads from the file.\n"
      "__asm__(\".pushsection gauge_bitmaps,\\\"\\\",@progbits\\n.incbin \\\"${blob}\\\"\\n.popsection\\n\");\n")
    file(WRITE ${embed}.new "${embed_text}")
    file(COPY_FILE ${embed}.new ${embed} ONLY_IF_DIFFERENT)
    file(REMOVE ${embed}.new)
    set_source_files_properties(${embed} PROPERTIES OBJECT_DEPENDS ${blob})
    target_sources(${name} PRIVATE ${embed})
    set_target_properties(${name} PROPERTIES SUFFIX ${GAUGE_MODULE_SUFFIX})
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  if(ARG_DESCRIPTION)
    set_property(GLOBAL APPEND PROPERTY GAUGE_DELIVERABLES ${name})
  endif()
endfunction()

# The version resource Windows shows in a module file's properties.
function(gauge_version_resource name description)
  set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
  set(numeric "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  file(CONFIGURE OUTPUT ${rc_file} CONTENT [[
// Generated: the version resource of @name@.gau.
1 VERSIONINFO
FILEVERSION @numeric@
PRODUCTVERSION @numeric@
FILEFLAGSMASK 0x3F
FILEFLAGS 0x0
FILEOS 0x4
FILETYPE 0x2
FILESUBTYPE 0x0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "FileDescription", "@description@"
      VALUE "FileVersion", "@PROJECT_VERSION@"
      VALUE "InternalName", "@name@"
      VALUE "OriginalFilename", "@name@.gau"
      VALUE "ProductName", "@GAUGE_PRODUCT_NAME@"
      VALUE "ProductVersion", "@PROJECT_VERSION@"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1252
  END
END
]] @ONLY)
  target_sources(${name} PRIVATE ${rc_file})
endfunction()

# Adds every folder directly below `parent` that holds a CMakeLists.txt.
function(add_each_subdirectory parent)
  file(GLOB dirs LIST_DIRECTORIES true ${parent}/*)
  foreach(dir IN LISTS dirs)
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# The radio altimeter's alert tone, Sound/RA_BEEP.WAV in the build folder.
if(GAUGE_DRAWS_ARTWORK)
  set(tone_program $<TARGET_FILE:tone_tool>)
  set(tone_depends tone_tool)
else()
  set(tone_program ${GAUGE_HOST_TOOLS_DIR}/tone_tool)
  set(tone_depends ${GAUGE_HOST_TOOLS_DIR}/tone_tool)
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/Sound)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/Sound/RA_BEEP.WAV
  COMMAND ${tone_program} --out ${CMAKE_BINARY_DIR}/Sound/RA_BEEP.WAV
  DEPENDS ${tone_depends}
  COMMENT "Writing the alert tone")
add_custom_target(alert_tone ALL DEPENDS ${CMAKE_BINARY_DIR}/Sound/RA_BEEP.WAV)
