# Cross build for Windows with the MinGW-w64 GCC (posix thread model, which
# GoogleTest needs for std::mutex), for the target that the toolchain file
# named.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

set(CMAKE_C_COMPILER ${PLAINSH_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLAINSH_TARGET_TRIPLE}-g++-posix)
