# Refuses an include that goes up a layer: run as
#   cmake -DSOURCE_ROOT=<folder holding src/> [-DSTAMP=<file>] -P CheckLayers.cmake
# Every quoted include of every .h and .cpp under src/ is resolved against the including file's
# folder first, then against src/; the included file's folder must be the including file's own or
# one that cmake/Layers.cmake lists for it (a folder inside it too: tableview/windows is above
# tableview). A folder the table does not know may
# include nothing outside itself. Includes that resolve to no file (system headers written in
# quotes) are left to the compiler.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(src ${SOURCE_ROOT}/src)
file(GLOB_RECURSE sources RELATIVE ${src} ${src}/*.h ${src}/*.cpp)
set(refused "")
foreach(source IN LISTS sources)
  get_filename_component(folder ${source} DIRECTORY)
  file(STRINGS ${src}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    if(EXISTS ${src}/${folder}/${included})
      file(RELATIVE_PATH target ${src} ${src}/${folder}/${included})
    elseif(EXISTS ${src}/${included})
      set(target ${included})
    else()
      continue()
    endif()
    get_filename_component(target_folder ${target} DIRECTORY)
    if(target_folder STREQUAL folder)
      continue()
    endif()
    set(allowed ${LAYER_${folder}})
    if(NOT target_folder IN_LIST allowed)
      string(APPEND refused "\n  src/${source} includes \"${included}\": ${folder}/ may not include ${target_folder}/")
    endif()
  endforeach()
endforeach()

if(refused)
  message(FATAL_ERROR "An include goes up a layer (cmake/Layers.cmake lists what each folder may include):${refused}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
