# The test world's facts, from tests/matrix.json, where each is written
# once, as scripts/env/matrix.py, its one reader, writes them for CMake
# (matrix-facts.cmake in the tree). Every host program's pin is host_KEY:
# the npm package, its version, its integrity and the program inside it, as
# plainsh_fetch_host takes them, for each KEY of the file's "hosts".
set(PLAINSH_MATRIX_FILE ${PROJECT_SOURCE_DIR}/tests/matrix.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PLAINSH_MATRIX_FILE}
             ${PROJECT_SOURCE_DIR}/scripts/env/matrix.py)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/env/matrix.py
                        --cmake ${CMAKE_BINARY_DIR}/matrix-facts.cmake
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "scripts/env/matrix.py could not write matrix-facts.cmake")
endif()
include(${CMAKE_BINARY_DIR}/matrix-facts.cmake)

# plainsh_runner_tables(FOLDER): the test bundle's runner's tables, written
# into FOLDER from where each is: the bundle's parts (bundle_parts.h) and
# each image's GoogleTest filter on each kind of Windows (image_filters.h),
# the file's "parts" and "image_tests", by scripts/env/matrix.py; and the
# host tests' case names (host_cases.h), by tests/hosts/host_test.js, which
# names them and lists its groups itself. This machine's node runs it
# (Debian's nodejs, which make test installs).
set(PLAINSH_HOST_TEST ${PROJECT_SOURCE_DIR}/tests/hosts/host_test.js)
function(plainsh_runner_tables folder)
  foreach(table --parts-header:bundle_parts.h --image-filters:image_filters.h)
    string(REPLACE ":" ";" table ${table})
    list(GET table 0 option)
    list(GET table 1 file)
    execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/env/matrix.py
                            ${option} ${folder}/${file}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "scripts/env/matrix.py could not write ${folder}/${file}")
    endif()
  endforeach()
  find_program(PLAINSH_LIST_NODE NAMES node nodejs)
  if(NOT PLAINSH_LIST_NODE)
    message(FATAL_ERROR "The host tests' case lists need node: run scripts/bootstrap.sh test")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PLAINSH_HOST_TEST})
  execute_process(COMMAND ${PLAINSH_LIST_NODE} ${PLAINSH_HOST_TEST} --header
                          ${folder}/host_cases.h
                  OUTPUT_VARIABLE said ERROR_VARIABLE why RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "host_test.js --header: ${said} ${why}")
  endif()
endfunction()

# The Windows that each released image's tests run on is
# PLAINSH_WINDOWS_IMAGE; each Wine's root's folder in plainsh's cache is
# PLAINSH_ROOT_FOLDER_WINE (empty for the machine's own). What the
# emulator takes is PLAINSH_WINE_PREFIXES: each Windows with its prefix in
# this tree, WINDOWS=PREFIX with commas between; PLAINSH_PREFIX_WINDOWS is
# one of them.
set(PLAINSH_WINE_PREFIXES)
foreach(pair IN LISTS PLAINSH_PREFIX_FOLDERS)
  string(REGEX REPLACE "=.*" "" windows ${pair})
  string(REGEX REPLACE "^[^=]*=" "" folder ${pair})
  set(PLAINSH_PREFIX_${windows} ${CMAKE_BINARY_DIR}/${folder})
  string(APPEND PLAINSH_WINE_PREFIXES ",${windows}=${PLAINSH_PREFIX_${windows}}")
endforeach()
string(SUBSTRING "${PLAINSH_WINE_PREFIXES}" 1 -1 PLAINSH_WINE_PREFIXES)

# The tree's preset (PLAINSH_PRESET, which CMakePresets.json sets): its
# lanes of some tests, PLAINSH_TREE_LANES, which run where this machine
# can run them. A tree of no preset of make test's has none.
set(PLAINSH_TREE_LANES)
if(PLAINSH_PRESET AND DEFINED PLAINSH_PRESET_TREE_LANES_${PLAINSH_PRESET})
  set(PLAINSH_TREE_LANES ${PLAINSH_PRESET_TREE_LANES_${PLAINSH_PRESET}})
endif()

# plainsh_plan_tests(FILE OPTION WORD...): a test room's tests, which
# scripts/env/matrix.py OPTION writes as FILE from the file's plan for this
# tree (with the tree lanes that run here, and the WORDs, where @node is
# this machine's node, which lists host_test.js's groups), included by the
# room once its functions are defined; PLAINSH_PLAN_SAID is what it
# printed, a list.
function(plainsh_plan_tests file option)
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
