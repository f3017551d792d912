# Cross-build for Windows with Debian's mingw-w64 compilers.
#   cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVORPA_MINGW_ARCH=i686
# The -posix compilers: GoogleTest needs their std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT VORPA_MINGW_ARCH)
  set(VORPA_MINGW_ARCH x86_64)
endif()
set(VORPA_MINGW_ARCH ${VORPA_MINGW_ARCH} CACHE STRING "x86_64 or i686")
set(CMAKE_SYSTEM_PROCESSOR ${VORPA_MINGW_ARCH})
set(VORPA_MINGW_TRIPLE ${VORPA_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${VORPA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORPA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORPA_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${VORPA_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${VORPA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Wine loader that runs this architecture's programs (the build sets the
# emulator from it, with a prefix of its own).
if(VORPA_MINGW_ARCH STREQUAL "x86_64" AND EXISTS /usr/lib/wine/wine64)
  set(VORPA_WINE_LOADER /usr/lib/wine/wine64 CACHE FILEPATH "")
else()
  set(VORPA_WINE_LOADER wine CACHE FILEPATH "")
endif()

# 32-bit x86 otherwise computes in the x87's 80-bit registers, and the
# progress arithmetic (done / total x 100 in double precision, truncated)
# then gives 29 for 29 of 100 instead of 28. SSE2 computes in true doubles;
# every Windows that runs this DLL has it.
if(VORPA_MINGW_ARCH STREQUAL "i686")
  set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
  set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
endif()
