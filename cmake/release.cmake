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

# Run as a script, `cmake -P cmake/release.cmake` prints the two, RELEASE
# REPOSITORY, for the workflows and their check.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${PLAINSH_RELEASE} ${PLAINSH_REPOSITORY}")
endif()
