# Writes target_folders.txt into the build folder: one "<target> <folder>" line for each
# target, the folder being the one below the source folder that defines it. The layer
# check (tools/layer_graph.sh) groups CMake's target graph by these folders. Targets from
# elsewhere (GoogleTest built from its sources) are left out, like installed libraries.

function(append_target_folders directory)
  cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${directory} NORMALIZE ours)
  if(NOT ours)
    return()
  endif()
  cmake_path(RELATIVE_PATH directory BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE folder)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    set_property(GLOBAL APPEND_STRING PROPERTY GAUGE_TARGET_FOLDERS "${target} ${folder}\n")
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    append_target_folders(${subdirectory})
  endforeach()
endfunction()

append_target_folders(${CMAKE_SOURCE_DIR})
get_property(target_folders GLOBAL PROPERTY GAUGE_TARGET_FOLDERS)
file(WRITE ${CMAKE_BINARY_DIR}/target_folders.txt "${target_folders}")
