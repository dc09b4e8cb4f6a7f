# Cross build for 32-bit Windows with the MinGW-w64 GCC (posix thread model,
# which GoogleTest needs for std::mutex).
include(${CMAKE_CURRENT_LIST_DIR}/i686-w64-mingw32-common.cmake)

set(CMAKE_C_COMPILER ${PLAINSH_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLAINSH_TARGET_TRIPLE}-g++-posix)
