# The layer check on small source trees, one case per row: the file that includes, what it includes
# (the included file is made), and whether the check must refuse it. Run as
#   cmake -DCHECKER=<CheckLayers.cmake> -DWORK=<empty folder> -P LayerCheckTest.cmake
cmake_minimum_required(VERSION 3.25)

set(cases
  # including file | include as written | expected
  "db/Reader.cpp|schema/TableNode.h|allowed"
  "db/Reader.cpp|db/Other.h|allowed"
  "db/Reader.cpp|Sibling.h|allowed"
  "tableview/windows/Page.cpp|tableview/GridReader.h|allowed"
  "tableview/windows/Page.cpp|presentation/PpcDialog.h|allowed"
  "shell/Main.cpp|provider/Provider.h|allowed"
  "db/Reader.cpp|<system header in quotes>|allowed"
  "db/Reader.cpp|tableview/windows/TablePage.h|refused"
  "schema/Node.cpp|db/TableListReader.h|refused"
  "tableview/Cell.cpp|tableview/windows/DataGrid.h|refused"
  "tableview/Cell.cpp|platform/classlib/Wnd.h|refused"
  "dialogs/Browser.cpp|tableview/CellText.h|refused"
  "platform/kernel/Locale.cpp|db/Reader.h|refused"
  "provider/Rowset.cpp|tableview/RowCache.h|refused"
  "unknown/Thing.cpp|db/Reader.h|refused"
)

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 including)
  list(GET fields 1 included)
  list(GET fields 2 expected)
  math(EXPR index "${index} + 1")
  set(root ${WORK}/case${index})
  file(REMOVE_RECURSE ${root})
  get_filename_component(including_folder ${including} DIRECTORY)
  if(included MATCHES "^<")
    set(written "no/such/header.h")
  else()
    set(written ${included})
    if(included MATCHES "/")
      file(WRITE ${root}/src/${included} "#pragma once\n")
    else()
      file(WRITE ${root}/src/${including_folder}/${included} "#pragma once\n")
    endif()
  endif()
  file(WRITE ${root}/src/${including} "#include \"${written}\"\nint f();\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${root} -P ${CHECKER}
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
  if(expected STREQUAL "allowed" AND NOT result EQUAL 0)
    string(APPEND failures "\n  ${including} -> ${included}: refused, should be allowed:\n${output}")
  elseif(expected STREQUAL "refused")
    if(result EQUAL 0)
      string(APPEND failures "\n  ${including} -> ${included}: allowed, should be refused")
    elseif(NOT output MATCHES "src/${including} includes")
      string(APPEND failures "\n  ${including} -> ${included}: refused without naming the file:\n${output}")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Layer check cases failed:${failures}")
endif()
