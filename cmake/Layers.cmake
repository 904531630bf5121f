# Each library sees only the headers its layer may use (cmake/layers.txt): no library
# exports the repository root. kavolt_layer gives a library an include folder of its own,
# build/include/<library>/, holding links to its own folder and to the folders its row
# names, and to those that theirs name in turn (a header it includes includes them), so
# that "ui/Rows.h" is not found from a library below ui/. The Qt modules a library sees are
# those it links. A layer with no other headers ("none") is compiled without the compiler's
# standard folders (-nostdinc): it gets copies of them holding only what the C++ standard
# library's own headers use, so that a system or library header such as <pulse/simple.h>
# is not found there; a layer whose row names a library (a pkg-config module) is compiled
# so too, with that library's own include folder beside them. What no include folder can stop, a path with "../", is refused by
# scripts/check-layers. Tests, benchmarks and fuzz targets see the whole tree.

file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layers.txt kavolt_layer_rows REGEX "^[a-z]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/layers.txt)
foreach(row IN LISTS kavolt_layer_rows)
  string(REGEX REPLACE "[ \t]+" ";" columns "${row}")
  list(GET columns 0 folder)
  list(GET columns 1 uses)
  list(GET columns 3 others)
  string(REPLACE "," ";" uses "${uses}")
  list(REMOVE_ITEM uses "-")
  set(KAVOLT_LAYER_USES_${folder} "${uses}")
  set(KAVOLT_LAYER_OTHERS_${folder} "${others}")
  # A library named: found now, and the only headers beyond the standard library's.
  if(NOT others MATCHES "^(none|system)$")
    string(MAKE_C_IDENTIFIER "KAVOLT_PKG_${others}" prefix)
    pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${others})
    set(KAVOLT_LAYER_PACKAGE_${folder} PkgConfig::${prefix})
  endif()
endforeach()

# The standard library's headers alone: for each of the compiler's standard include folders
# a folder of links to the entries there that <bits/stdc++.h> (every standard header) uses.
# An entry that holds another of those folders (x86_64-linux-gnu/ in /usr/include) is
# copied as a folder of links to what is used in it, so that nothing else shows through.
set(KAVOLT_STD_INCLUDE ${PROJECT_BINARY_DIR}/include/std)
file(REMOVE_RECURSE ${KAVOLT_STD_INCLUDE})
file(WRITE ${KAVOLT_STD_INCLUDE}-headers.cpp "#include <bits/stdc++.h>\n")
separate_arguments(kavolt_std_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${kavolt_std_flags} -std=c++20 -O2 -D_FORTIFY_SOURCE=2 -M
                        ${KAVOLT_STD_INCLUDE}-headers.cpp
                OUTPUT_VARIABLE kavolt_std_headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The standard library's headers could not be listed (${CMAKE_CXX_COMPILER} -M)")
endif()
string(REPLACE "\\\n" " " kavolt_std_headers "${kavolt_std_headers}")
separate_arguments(kavolt_std_headers UNIX_COMMAND "${kavolt_std_headers}")
list(REMOVE_AT kavolt_std_headers 0 1)  # the object and the source
set(KAVOLT_STD_INCLUDE_DIRS)
set(index 0)
foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  set(copy ${KAVOLT_STD_INCLUDE}/${index})
  file(MAKE_DIRECTORY ${copy})
  string(LENGTH "${dir}/" length)
  foreach(header IN LISTS kavolt_std_headers)
    get_filename_component(header "${header}" ABSOLUTE)
    string(FIND "${header}" "${dir}/" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    string(SUBSTRING "${header}" ${length} -1 rest)
    string(REPLACE "/" ";" parts "${rest}")
    set(path "")
    foreach(part IN LISTS parts)
      string(APPEND path "/${part}")
      set(holds FALSE)
      foreach(other IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        string(FIND "${other}/" "${dir}${path}/" at)
        if(at EQUAL 0)
          set(holds TRUE)
        endif()
      endforeach()
      if(NOT holds)
        file(CREATE_LINK ${dir}${path} ${copy}${path} SYMBOLIC)
        break()
      endif()
      file(MAKE_DIRECTORY ${copy}${path})
    endforeach()
  endforeach()
  list(APPEND KAVOLT_STD_INCLUDE_DIRS ${copy})
  math(EXPR index "${index} + 1")
endforeach()

# Qt's modules alike: each module's target names the folder of all of Qt's headers, where
# <QtWidgets/QWidget> is found by whatever links QtCore alone. That folder is replaced by
# one of its own per module, holding the module's folder only, so that a library finds the
# headers of the modules it links and no others, in either spelling.
set(kavolt_qt_root ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS})
get_directory_property(kavolt_imported IMPORTED_TARGETS)
foreach(qt_target IN LISTS kavolt_imported)
  if(NOT qt_target MATCHES "^Qt6::(.+)$")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  get_target_property(dirs ${qt_target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT dirs OR NOT kavolt_qt_root IN_LIST dirs)
    continue()
  endif()
  set(own ${PROJECT_BINARY_DIR}/include/qt/${name})
  file(REMOVE_RECURSE ${own})
  file(MAKE_DIRECTORY ${own})
  foreach(dir IN LISTS dirs)
    if(dir MATCHES "^${kavolt_qt_root}/(Qt[A-Za-z]+)$")
      file(CREATE_LINK ${dir} ${own}/${CMAKE_MATCH_1} SYMBOLIC)
    endif()
  endforeach()
  list(TRANSFORM dirs REPLACE "^${kavolt_qt_root}$" "${own}")
  set_target_properties(${qt_target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
endforeach()

# kavolt_layer(TARGET FOLDER [USES FOLDER...]): TARGET, built from FOLDER, sees what its
# layer may use; USES narrows that to some of the folders of its row (the runs without a
# window in app/). An interface library (headers only) gets a target that compiles each of
# its headers so.
function(kavolt_layer target folder)
  if(NOT DEFINED KAVOLT_LAYER_OTHERS_${folder})
    message(FATAL_ERROR "${folder}/ has no row in cmake/layers.txt")
  endif()
  set(uses ${KAVOLT_LAYER_USES_${folder}})
  cmake_parse_arguments(L "" "" "USES" ${ARGN})
  if(L_USES)
    foreach(f IN LISTS L_USES)
      if(NOT f IN_LIST uses)
        message(FATAL_ERROR "${target}: ${folder}/ may not use ${f}/ (cmake/layers.txt)")
      endif()
    endforeach()
    set(uses ${L_USES})
  endif()
  set(seen ${folder})
  while(uses)
    list(POP_FRONT uses f)
    if(NOT f IN_LIST seen)
      list(APPEND seen ${f})
      list(APPEND uses ${KAVOLT_LAYER_USES_${f}})
    endif()
  endwhile()

  # Links only: file(REMOVE) takes a link away, never what it points at.
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(GLOB old LIST_DIRECTORIES true ${root}/*)
  if(old)
    file(REMOVE ${old})
  endif()
  file(MAKE_DIRECTORY ${root})
  foreach(f IN LISTS seen)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${f} ${root}/${f} SYMBOLIC)
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(TRANSFORM headers REPLACE "(.+)" "#include \"\\1\"\n")
    string(JOIN "" text ${headers})
    file(CONFIGURE OUTPUT ${root}-headers.cpp CONTENT "${text}")
    set(target ${target}_headers)
    add_library(${target} OBJECT ${root}-headers.cpp)
  endif()
  target_include_directories(${target} PRIVATE ${root})
  if(NOT KAVOLT_LAYER_OTHERS_${folder} STREQUAL "system")
    target_compile_options(${target} PRIVATE -nostdinc)
    target_include_directories(${target} SYSTEM PRIVATE ${KAVOLT_STD_INCLUDE_DIRS})
  endif()
  # Its own folder only (/usr/include/kissfft), never the system's whole /usr/include;
  # linked privately, so that the layers above see none of its headers.
  if(KAVOLT_LAYER_PACKAGE_${folder})
    target_link_libraries(${target} PRIVATE ${KAVOLT_LAYER_PACKAGE_${folder}})
  endif()
endfunction()
