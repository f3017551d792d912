# What the Windows build needs besides the compiler: static linking, libbz2
# from Debian's source package, GoogleTest from its shipped sources, and
# Wine to run the tests.

# No mingw runtime DLL at run time: a loader that cannot find one fails the
# LoadLibrary with error 126.
add_link_options(-static)

# libbz2, built from Debian's bzip2 source package into the build folder.
set(VORPA_BZIP2_SOURCE ${CMAKE_BINARY_DIR}/bzip2-source)
if(NOT EXISTS ${VORPA_BZIP2_SOURCE}/bzlib.c)
  message(STATUS "Fetching Debian's bzip2 source package into ${VORPA_BZIP2_SOURCE}")
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-bzip2-source.sh ${VORPA_BZIP2_SOURCE}
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Could not fetch the bzip2 source package (scripts/fetch-bzip2-source.sh)")
  endif()
endif()
add_library(vorpa_bz2 STATIC
  ${VORPA_BZIP2_SOURCE}/blocksort.c
  ${VORPA_BZIP2_SOURCE}/huffman.c
  ${VORPA_BZIP2_SOURCE}/crctable.c
  ${VORPA_BZIP2_SOURCE}/randtable.c
  ${VORPA_BZIP2_SOURCE}/compress.c
  ${VORPA_BZIP2_SOURCE}/decompress.c
  ${VORPA_BZIP2_SOURCE}/bzlib.c
)
# BZ_NO_STDIO: the library never prints, whatever the verbosity.
target_compile_definitions(vorpa_bz2 PUBLIC BZ_NO_STDIO)
target_compile_options(vorpa_bz2 PRIVATE -w)
target_include_directories(vorpa_bz2 SYSTEM PUBLIC ${VORPA_BZIP2_SOURCE})
add_library(BZip2::BZip2 ALIAS vorpa_bz2)

# The test programs run under Wine, one prefix per build folder (and so per
# architecture), quiet, without the Mono and Gecko installers, through the
# launcher that tries a start again when Wine died as it started.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(VORPA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${VORPA_WINEPREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
    bash ${PROJECT_SOURCE_DIR}/scripts/wine-launch.sh ${VORPA_WINE_LOADER})
endif()
