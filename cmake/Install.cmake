# cmake --install: the shared library with its SONAME, vorpa.h, the tool with
# its man page and bash completion, a pkg-config file and a CMake package
# (find_package(Vorpa) -> Vorpa::vorpa). Each rule names its component, one
# per Debian package (cmake/Packaging.cmake):
#   Tool         vorpa          the tool, its bzip2 links, vorpa(1), the completion
#   Runtime      libvorpa0      libvorpa.so.0 and the file it links to
#   Development  libvorpa-dev   vorpa.h, libvorpa.so, pkg-config, CMake package
include(CMakePackageConfigHelpers)

set(VORPA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vorpa)

# First of all, a whole cmake --install notes the folders it creates, so
# that BUILD/uninstall.cmake can remove them with the files (the list of
# destinations is written at the end of this file, when all are known).
set(VORPA_INSTALL_FOLDERS_SCRIPT ${PROJECT_BINARY_DIR}/packaging/install_folders.cmake)
install(SCRIPT ${VORPA_INSTALL_FOLDERS_SCRIPT})
configure_file(${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake ${PROJECT_BINARY_DIR}/uninstall.cmake COPYONLY)

install(TARGETS vorpa EXPORT VorpaTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
)
install(TARGETS vorpa_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tool)
# vbzip2, vbunzip2, vbzcat: links to the tool, which takes bzip2's command
# line under these names (compress, decompress, decompress to standard
# output), beside the system's own bzip2.
set(VORPA_BZIP2_LINKS vbzip2 vbunzip2 vbzcat)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/links)
foreach(link ${VORPA_BZIP2_LINKS})
  file(CREATE_LINK vorpa ${PROJECT_BINARY_DIR}/links/${link} SYMBOLIC)
  install(FILES ${PROJECT_BINARY_DIR}/links/${link} DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT Tool)
endforeach()

install(EXPORT VorpaTargets NAMESPACE Vorpa:: DESTINATION ${VORPA_CMAKE_DIR}
  COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VorpaConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VorpaConfig.cmake
  INSTALL_DESTINATION ${VORPA_CMAKE_DIR}
)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VorpaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion
)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/VorpaConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/VorpaConfigVersion.cmake
  DESTINATION ${VORPA_CMAKE_DIR}
  COMPONENT Development
)

# The prefix is known only when installing (cmake --install --prefix DIR), so
# the pkg-config file is filled in two steps: everything but the prefix now,
# the prefix by the install script.
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(VORPA_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(VORPA_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
set(VORPA_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vorpa.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vorpa.pc.stage @ONLY)
install(CODE "configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/vorpa.pc.stage\"
  \"${CMAKE_CURRENT_BINARY_DIR}/vorpa.pc\" @ONLY)" COMPONENT Development)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vorpa.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

# vorpa(1), from its scdoc source. scdoc is a build dependency
# (scripts/install-deps.sh); -DVORPA_MAN_PAGE=OFF builds without it.
option(VORPA_MAN_PAGE "Build and install the vorpa(1) man page (needs scdoc)" ON)
if(VORPA_MAN_PAGE)
  find_program(SCDOC scdoc)
  if(NOT SCDOC)
    message(FATAL_ERROR "scdoc not found: install it (scripts/install-deps.sh), "
                        "or configure with -DVORPA_MAN_PAGE=OFF to build without the man page")
  endif()
  set(VORPA_MAN_SOURCE ${PROJECT_SOURCE_DIR}/docs/vorpa.1.scd)
  set(VORPA_MAN_PAGE_FILE ${PROJECT_BINARY_DIR}/vorpa.1)
  add_custom_command(OUTPUT ${VORPA_MAN_PAGE_FILE}
    COMMAND ${SCDOC} < ${VORPA_MAN_SOURCE} > ${VORPA_MAN_PAGE_FILE}
    DEPENDS ${VORPA_MAN_SOURCE}
    COMMENT "Writing the man page vorpa(1)"
    VERBATIM)
  # Installed gzip'd, as Debian wants its pages, without a time stamp; the
  # bzip2 links' pages lead to it.
  add_custom_command(OUTPUT ${VORPA_MAN_PAGE_FILE}.gz
    COMMAND gzip -9nc ${VORPA_MAN_PAGE_FILE} > ${VORPA_MAN_PAGE_FILE}.gz
    DEPENDS ${VORPA_MAN_PAGE_FILE}
    VERBATIM)
  add_custom_target(vorpa_man_page ALL DEPENDS ${VORPA_MAN_PAGE_FILE} ${VORPA_MAN_PAGE_FILE}.gz)
  install(FILES ${VORPA_MAN_PAGE_FILE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tool)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/links/man)
  foreach(link ${VORPA_BZIP2_LINKS})
    file(CREATE_LINK vorpa.1.gz ${PROJECT_BINARY_DIR}/links/man/${link}.1.gz SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/links/man/${link}.1.gz
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tool)
  endforeach()
endif()

# The completion goes where bash-completion looks: its completionsdir as its
# pkg-config file names it for our prefix, kept relative so that
# cmake --install --prefix DIR stays inside DIR; without bash-completion's
# pkg-config file, or when that place lies outside our prefix, its default.
set(VORPA_COMPLETIONS_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  execute_process(
    COMMAND ${PKG_CONFIG_EXECUTABLE} --define-variable=prefix=${CMAKE_INSTALL_PREFIX}
            --define-variable=datadir=${CMAKE_INSTALL_FULL_DATADIR}
            --variable=completionsdir bash-completion
    OUTPUT_VARIABLE completions_dir OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE completions_status ERROR_QUIET)
  if(completions_status EQUAL 0 AND completions_dir)
    cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${completions_dir}" NORMALIZE under_prefix)
    if(under_prefix)
      file(RELATIVE_PATH VORPA_COMPLETIONS_DIR ${CMAKE_INSTALL_PREFIX} ${completions_dir})
    endif()
  endif()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/completion/vorpa.bash DESTINATION ${VORPA_COMPLETIONS_DIR}
  RENAME vorpa COMPONENT Tool)
# bash-completion loads a completion by the command's name: the links' names
# lead to the same file.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/links/completions)
foreach(link ${VORPA_BZIP2_LINKS})
  file(CREATE_LINK vorpa ${PROJECT_BINARY_DIR}/links/completions/${link} SYMBOLIC)
  install(FILES ${PROJECT_BINARY_DIR}/links/completions/${link}
    DESTINATION ${VORPA_COMPLETIONS_DIR} COMPONENT Tool)
endforeach()

set(VORPA_INSTALL_FOLDERS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR} ${CMAKE_INSTALL_INCLUDEDIR}
  ${CMAKE_INSTALL_LIBDIR}/pkgconfig ${VORPA_CMAKE_DIR} ${VORPA_COMPLETIONS_DIR})
if(VORPA_MAN_PAGE)
  list(APPEND VORPA_INSTALL_FOLDERS ${CMAKE_INSTALL_MANDIR}/man1)
endif()
file(WRITE ${VORPA_INSTALL_FOLDERS_SCRIPT} "set(VORPA_INSTALL_FOLDERS \"${VORPA_INSTALL_FOLDERS}\")
set(FOLDER_LIST \"${PROJECT_BINARY_DIR}/install_folders.txt\")
include(\"${CMAKE_CURRENT_LIST_DIR}/InstallFolders.cmake\")
")
