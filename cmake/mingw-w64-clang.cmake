# Cross build for Windows with clang, on the MinGW-w64 GCC's headers, C++
# library and linker, for the target that the toolchain file named.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${PLAINSH_TARGET_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${PLAINSH_TARGET_TRIPLE})

# clang does not find the GCC's C++ library by itself: its folder is named
# like "12-posix", which clang does not take for a version.
file(GLOB PLAINSH_GCC_DIRS /usr/lib/gcc/${PLAINSH_TARGET_TRIPLE}/*-posix)
list(GET PLAINSH_GCC_DIRS 0 PLAINSH_GCC_DIR)
set(PLAINSH_CXX_HEADERS ${PLAINSH_GCC_DIR}/include/c++)
set(CMAKE_CXX_FLAGS_INIT "-isystem ${PLAINSH_CXX_HEADERS} \
-isystem ${PLAINSH_CXX_HEADERS}/${PLAINSH_TARGET_TRIPLE} \
-isystem ${PLAINSH_CXX_HEADERS}/backward")
# Its posix thread model needs winpthreads, which only GCC adds by itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${PLAINSH_GCC_DIR} -pthread")
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${CMAKE_EXE_LINKER_FLAGS_INIT})
