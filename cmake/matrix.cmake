# The test world's facts, read from tests/matrix.json, where each is written
# once. Every host program's pin becomes host_KEY: the npm package, its
# version, its integrity and the program inside it, as plainsh_fetch_host
# takes them, for each KEY of the file's "hosts".
set(PLAINSH_MATRIX_FILE ${PROJECT_SOURCE_DIR}/tests/matrix.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PLAINSH_MATRIX_FILE})
file(READ ${PLAINSH_MATRIX_FILE} PLAINSH_MATRIX)
string(JSON count LENGTH "${PLAINSH_MATRIX}" hosts)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON key MEMBER "${PLAINSH_MATRIX}" hosts ${index})
  set(host_${key})
  foreach(field package version integrity program)
    string(JSON value GET "${PLAINSH_MATRIX}" hosts ${key} ${field})
    list(APPEND host_${key} ${value})
  endforeach()
endforeach()
