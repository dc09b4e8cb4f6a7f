# Cross build for 32-bit Windows with the MinGW-w64 GCC.
set(PLAINSH_TARGET_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-gcc.cmake)
