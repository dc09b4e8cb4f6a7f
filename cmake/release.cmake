# What a release is, release.json's: PLAINSH_RELEASE, its number, which the
# archives' names and the package's version carry; PLAINSH_REPOSITORY, the
# GitHub repository, OWNER/NAME, whose releases the manifests and the
# package name; and the released images' platforms: PLAINSH_PLATFORMS, the
# images' names in the file's order, and for each IMAGE PLAINSH_ZIP_IMAGE,
# the platform in its zip's name, and PLAINSH_PACKAGE_FOLDER_IMAGE, its
# folder in the npm package.
get_filename_component(plainsh_release_file ${CMAKE_CURRENT_LIST_DIR}/../release.json ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${plainsh_release_file})
file(READ ${plainsh_release_file} plainsh_release)
string(JSON PLAINSH_RELEASE GET "${plainsh_release}" release)
string(JSON PLAINSH_REPOSITORY GET "${plainsh_release}" repository)
set(PLAINSH_PLATFORMS)
string(JSON count LENGTH "${plainsh_release}" platforms)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON image GET "${plainsh_release}" platforms ${index} image)
  list(APPEND PLAINSH_PLATFORMS ${image})
  string(JSON PLAINSH_ZIP_${image} GET "${plainsh_release}" platforms ${index} zip)
  string(JSON PLAINSH_PACKAGE_FOLDER_${image} GET "${plainsh_release}" platforms ${index} package)
endforeach()

# plainsh_package_folders(FILE): the package's folders.json, each image's
# folder by its name, which the package's images.js reads; and
# PLAINSH_PACKAGE_IMAGE_FILES, those folders' programs as package.json's
# files name them.
function(plainsh_package_folders file)
  # Written in the file's order, which string(JSON SET) would sort.
  set(folders)
  foreach(image IN LISTS PLAINSH_PLATFORMS)
    list(APPEND folders "\"${image}\": \"${PLAINSH_PACKAGE_FOLDER_${image}}\"")
  endforeach()
  list(JOIN folders ", " folders)
  file(CONFIGURE OUTPUT ${file} CONTENT "{ ${folders} }\n" @ONLY)
endfunction()
set(PLAINSH_PACKAGE_IMAGE_FILES)
foreach(image IN LISTS PLAINSH_PLATFORMS)
  foreach(program plainsh.exe plainsh-status.exe)
    string(APPEND PLAINSH_PACKAGE_IMAGE_FILES
           "\"${PLAINSH_PACKAGE_FOLDER_${image}}/${program}\", ")
  endforeach()
endforeach()

# plainsh_release_tree(): what a tree of the release builds, and where, for
# the release's folder and the tests alike: PLAINSH_NPM_VERSION, the
# package's version; PLAINSH_TEST_ARCHIVES, the tree's own folder of the
# archives; PLAINSH_ARCHIVE_NAMES, the archives that it writes there (its
# image's zip; the i386 tree's also the x64 and arm64 zips and the npm
# package, PLAINSH_TEST_PACKAGE). The i386 tree builds the x64 and arm64
# images too, in the twin trees PLAINSH_X64_TREE and PLAINSH_ARM64_TREE, as
# PLAINSH_X64_IMAGE, PLAINSH_X64_STATUS_IMAGE, PLAINSH_ARM64_IMAGE and
# PLAINSH_ARM64_STATUS_IMAGE.
macro(plainsh_release_tree)
  # The package's version is the release's four-part number, A.B.C.D, as
  # the semantic version A.B.(C * 100000 + D): valid for npm, in the same
  # order, and distinct for every four-part number of 16-bit parts.
  string(REGEX MATCH "^([0-9]+)[.]([0-9]+)[.]([0-9]+)[.]([0-9]+)$" plainsh_four
         ${PLAINSH_RELEASE})
  if(NOT plainsh_four)
    message(FATAL_ERROR "the release ${PLAINSH_RELEASE} is not A.B.C.D")
  endif()
  foreach(plainsh_part 1 2 3 4)
    if(CMAKE_MATCH_${plainsh_part} GREATER 65535)
      message(FATAL_ERROR
              "part ${plainsh_part} of the release ${PLAINSH_RELEASE} is over 65535")
    endif()
  endforeach()
  math(EXPR plainsh_patch "${CMAKE_MATCH_3} * 100000 + ${CMAKE_MATCH_4}")
  set(PLAINSH_NPM_VERSION ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${plainsh_patch})
  set(PLAINSH_TEST_ARCHIVES ${CMAKE_BINARY_DIR}/release/archives)
  set(PLAINSH_ARCHIVE_NAMES plainsh-${PLAINSH_RELEASE}-${PLAINSH_ZIP_${PLAINSH_ARCH}}.zip)
  if(PLAINSH_ARCH STREQUAL i386)
    # The release puts the twins beside its own tree, so that each image's
    # folder names its architecture: build/release/i386, build/release/x64
    # and build/release/arm64.
    set(PLAINSH_X64_TREE ${CMAKE_BINARY_DIR}/x64 CACHE PATH
        "Where the i386 tree builds the x64 image")
    set(PLAINSH_ARM64_TREE ${CMAKE_BINARY_DIR}/arm64 CACHE PATH
        "Where the i386 tree builds the arm64 image")
    set(PLAINSH_X64_IMAGE ${PLAINSH_X64_TREE}/plainsh.exe)
    set(PLAINSH_X64_STATUS_IMAGE ${PLAINSH_X64_TREE}/plainsh-status.exe)
    set(PLAINSH_ARM64_IMAGE ${PLAINSH_ARM64_TREE}/plainsh.exe)
    set(PLAINSH_ARM64_STATUS_IMAGE ${PLAINSH_ARM64_TREE}/plainsh-status.exe)
    set(PLAINSH_TEST_PACKAGE ${PLAINSH_TEST_ARCHIVES}/plainsh-${PLAINSH_NPM_VERSION}.tgz)
    list(APPEND PLAINSH_ARCHIVE_NAMES plainsh-${PLAINSH_RELEASE}-${PLAINSH_ZIP_x64}.zip
         plainsh-${PLAINSH_RELEASE}-${PLAINSH_ZIP_arm64}.zip
         plainsh-${PLAINSH_NPM_VERSION}.tgz)
  endif()
endmacro()

# Run as a script, `cmake -P cmake/release.cmake` prints the two, RELEASE
# REPOSITORY, for the workflows and their check.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${PLAINSH_RELEASE} ${PLAINSH_REPOSITORY}")
endif()
