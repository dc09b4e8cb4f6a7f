# Cross build for 64-bit Windows with clang on the MinGW-w64 GCC.
set(PLAINSH_TARGET_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-clang.cmake)
