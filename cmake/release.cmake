# The release's number, which the archives' names and the package's version
# carry. The images' version resource is the project's version, 0.0.0.1, in
# every release: a release's files are told apart by its SHA256SUMS.
set(PLAINSH_RELEASE 0.0.0.2)
# The GitHub repository, OWNER/NAME, whose releases the Scoop and winget
# manifests and the npm package's repository field name. The release
# workflow refuses to run in another.
set(PLAINSH_REPOSITORY plainsh/plainsh)

# Run as a script, `cmake -P cmake/release.cmake` prints the two, RELEASE
# REPOSITORY, for the workflows and their check.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${PLAINSH_RELEASE} ${PLAINSH_REPOSITORY}")
endif()
