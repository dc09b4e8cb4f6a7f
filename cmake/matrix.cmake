# The test world's facts, read from tests/matrix.json, where each is written
# once. Every host program's pin becomes host_KEY: the npm package, its
# version, its integrity and the program inside it, as plainsh_fetch_host
# takes them, for each KEY of the file's "hosts".
set(PLAINSH_MATRIX_FILE ${PROJECT_SOURCE_DIR}/tests/matrix.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PLAINSH_MATRIX_FILE})
file(READ ${PLAINSH_MATRIX_FILE} PLAINSH_MATRIX)
# plainsh_matrix_indices(VARIABLE KEY...): 0 to one less than the number
# of entries of the value that the KEYs lead to (none for an empty one).
function(plainsh_matrix_indices variable)
  string(JSON count LENGTH "${PLAINSH_MATRIX}" ${ARGN})
  set(indices)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      list(APPEND indices ${index})
    endforeach()
  endif()
  set(${variable} ${indices} PARENT_SCOPE)
endfunction()
plainsh_matrix_indices(indices hosts)
foreach(index IN LISTS indices)
  string(JSON key MEMBER "${PLAINSH_MATRIX}" hosts ${index})
  set(host_${key})
  foreach(field package version integrity program)
    string(JSON value GET "${PLAINSH_MATRIX}" hosts ${key} ${field})
    list(APPEND host_${key} ${value})
  endforeach()
endforeach()

# The host tests' cases are named where they are, in tests/hosts/host_test.js,
# which lists its groups itself (for scripts/env/matrix.py, which writes the
# rooms' tests), and plainsh_host_cases_header(FILE) writes them as the test
# bundle's runner's table. This machine's node runs it (Debian's nodejs,
# which make test installs).
set(PLAINSH_HOST_TEST ${PROJECT_SOURCE_DIR}/tests/hosts/host_test.js)
function(plainsh_host_test_says variable)
  find_program(PLAINSH_LIST_NODE NAMES node nodejs)
  if(NOT PLAINSH_LIST_NODE)
    message(FATAL_ERROR "The host tests' case lists need node: run scripts/bootstrap.sh test")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PLAINSH_HOST_TEST})
  execute_process(COMMAND ${PLAINSH_LIST_NODE} ${PLAINSH_HOST_TEST} ${ARGN}
                  OUTPUT_VARIABLE said ERROR_VARIABLE why RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "host_test.js ${ARGN}: ${said} ${why}")
  endif()
  set(${variable} "${said}" PARENT_SCOPE)
endfunction()
function(plainsh_host_cases_header file)
  plainsh_host_test_says(said --header ${file})
endfunction()

# plainsh_bundle_parts_header(FILE): the test bundle's parts, the file's
# "parts", as its runner's table (tests/bundle/write_parts.py).
function(plainsh_bundle_parts_header file)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(COMMAND ${Python3_EXECUTABLE}
                          ${PROJECT_SOURCE_DIR}/tests/bundle/write_parts.py
                          ${PLAINSH_MATRIX_FILE} ${file}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tests/bundle/write_parts.py could not write ${file}")
  endif()
endfunction()

# The Windows that each released image's tests run on (PLAINSH_WINDOWS_IMAGE,
# for each image of release.json's platforms).
foreach(image IN LISTS PLAINSH_PLATFORMS)
  string(JSON PLAINSH_WINDOWS_${image} GET "${PLAINSH_MATRIX}" image_windows ${image})
endforeach()
# The Wines and the Windows that the tests run on: for each WINE,
# PLAINSH_ROOT_FOLDER_WINE, its root's folder in plainsh's cache (empty for
# the machine's own), and PLAINSH_WINE_PREFIXES, what the emulator takes:
# each Windows with its prefix in this tree, WINDOWS=PREFIX with commas
# between; PLAINSH_PREFIX_WINDOWS is one of them.
plainsh_matrix_indices(indices wines)
foreach(index IN LISTS indices)
  string(JSON wine MEMBER "${PLAINSH_MATRIX}" wines ${index})
  string(JSON PLAINSH_ROOT_FOLDER_${wine} GET "${PLAINSH_MATRIX}" wines ${wine} root)
endforeach()
set(PLAINSH_WINE_PREFIXES)
plainsh_matrix_indices(indices windows)
foreach(index IN LISTS indices)
  string(JSON windows MEMBER "${PLAINSH_MATRIX}" windows ${index})
  string(JSON folder GET "${PLAINSH_MATRIX}" windows ${windows} prefix)
  set(PLAINSH_PREFIX_${windows} ${CMAKE_BINARY_DIR}/${folder})
  string(APPEND PLAINSH_WINE_PREFIXES ",${windows}=${PLAINSH_PREFIX_${windows}}")
endforeach()
string(SUBSTRING "${PLAINSH_WINE_PREFIXES}" 1 -1 PLAINSH_WINE_PREFIXES)

# The tree's preset (PLAINSH_PRESET, which CMakePresets.json sets): its
# lanes of some tests, PLAINSH_TREE_LANES, which run where this machine
# can run them. A tree of no preset of make test's has none.
set(PLAINSH_TREE_LANES)
if(PLAINSH_PRESET)
  string(JSON preset ERROR_VARIABLE none GET "${PLAINSH_MATRIX}" presets ${PLAINSH_PRESET})
  if(NOT none)
    plainsh_matrix_indices(indices presets ${PLAINSH_PRESET} tree_lanes)
    foreach(index IN LISTS indices)
      string(JSON lane GET "${PLAINSH_MATRIX}" presets ${PLAINSH_PRESET} tree_lanes ${index})
      list(APPEND PLAINSH_TREE_LANES ${lane})
    endforeach()
  endif()
endif()

# plainsh_plan_tests(FILE OPTION WORD...): a test room's tests, which
# scripts/env/matrix.py OPTION writes as FILE from the file's plan for this
# tree (with the tree lanes that run here, and the WORDs, where @node is
# this machine's node, which lists host_test.js's groups), included by the
# room once its functions are defined; PLAINSH_PLAN_SAID is what it
# printed, a list.
function(plainsh_plan_tests file option)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(words ${ARGN})
  if("@node" IN_LIST words)
    find_program(PLAINSH_LIST_NODE NAMES node nodejs)
    if(NOT PLAINSH_LIST_NODE)
      message(FATAL_ERROR "The host tests' case lists need node: run scripts/bootstrap.sh test")
    endif()
    list(TRANSFORM words REPLACE "^@node$" "${PLAINSH_LIST_NODE}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PLAINSH_HOST_TEST})
  endif()
  set(lanes)
  foreach(lane IN LISTS PLAINSH_TREE_LANES)
    if(PLAINSH_LANE_${lane})
      list(APPEND lanes ${lane})
    endif()
  endforeach()
  list(JOIN lanes "," lanes)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/env/matrix.py
                          ${option} "${lanes}" ${file} ${words}
                  OUTPUT_VARIABLE said RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/env/matrix.py ${option} could not write ${file}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/scripts/env/matrix.py)
  string(REGEX REPLACE "\n$" "" said "${said}")
  string(REPLACE "\n" ";" said "${said}")
  set(PLAINSH_PLAN_SAID "${said}" PARENT_SCOPE)
endfunction()

# The host programs, for every test room: plainsh_fetch_host(VARIABLE NAME
# VERSION INTEGRITY PROGRAM), which a host_KEY gives whole, sets VARIABLE
# to the program in the host cache (PLAINSH_HOSTS_CACHE), where `make
# hosts` (scripts/env/fetch-hosts.sh) put it, checked against its pin. The
# configure step fetches nothing.
function(plainsh_fetch_host variable name version integrity program)
  message(STATUS "Host program: ${name}@${version}")
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/env/fetch-npm-package.sh --cached
            ${PLAINSH_HOSTS_CACHE} ${name} ${version} ${integrity}
    OUTPUT_VARIABLE unpacked OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The tests need the npm package ${name}@${version} "
                        "in ${PLAINSH_HOSTS_CACHE}: run make hosts.")
  endif()
  set(${variable} ${unpacked}/${program} PARENT_SCOPE)
endfunction()
# plainsh_windows_path(VARIABLE PATH): PATH as a Windows program sees it
# under Wine, which shows the Unix root as drive Z:.
function(plainsh_windows_path variable path)
  string(REPLACE "/" "\\" path "Z:${path}")
  set(${variable} ${path} PARENT_SCOPE)
endfunction()
