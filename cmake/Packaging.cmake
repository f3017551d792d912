# Debian packages from CPack, built by scripts/build-packages.sh (a build
# configured with -DCMAKE_INSTALL_PREFIX=/usr, Debian's hardening flags and
# -DVORPA_TOOL_WINDOW=OFF), one per install component (cmake/Install.cmake):
#   vorpa          the tool, vbzip2, vbunzip2, vbzcat, vorpa(1), the bash completion
#   libvorpa0      the shared library (SONAME libvorpa.so.0)
#   libvorpa-dev   vorpa.h, the libvorpa.so link, pkg-config file, CMake package
# The system libraries each needs are found by dpkg-shlibdeps; the
# development files need libvorpa0 of the very same version. The tool
# carries the library's code itself and so needs no libvorpa0. Each package
# has its copyright and changelog.Debian.gz (packaging/debian).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorpa)
set(CPACK_PACKAGE_VENDOR "Vorpa")
set(CPACK_PACKAGE_CONTACT "Vorpa developers <vorpa-dev@vorpa.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vorpa.org/")
set(CPACK_DEBIAN_PACKAGE_SOURCE vorpa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision comes from the changelog's newest entry, which must be
# for this version.
set(VORPA_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORPA_DEBIAN_DIR}/changelog)
file(STRINGS ${VORPA_DEBIAN_DIR}/changelog newest_entry LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT newest_entry MATCHES "^vorpa \\(${version_pattern}-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the newest entry is not for ${PROJECT_VERSION} "
                      "(\"vorpa (${PROJECT_VERSION}-1) ...\"): add one")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})
set(VORPA_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
# Each package names its own summary, the first line of its description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# The pkg-config file is completed at install time from the install prefix;
# with DESTDIR staging that prefix is the final one, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Tool Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(VORPA_SAME_RUNTIME "libvorpa0 (= ${VORPA_DEBIAN_VERSION})")

# /usr/share/doc/PACKAGE of each: the copyright and the changelog, gzip'd
# without a time stamp so that the same sources give the same package. Only
# the packages install them (EXCLUDE_FROM_ALL: not cmake --install).
set(VORPA_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${VORPA_DEBIAN_CHANGELOG}
  COMMAND gzip -9nc ${VORPA_DEBIAN_DIR}/changelog > ${VORPA_DEBIAN_CHANGELOG}
  DEPENDS ${VORPA_DEBIAN_DIR}/changelog
  VERBATIM)
add_custom_target(vorpa_debian_changelog ALL DEPENDS ${VORPA_DEBIAN_CHANGELOG})
foreach(component_package Tool:vorpa Runtime:libvorpa0 Development:libvorpa-dev)
  string(REPLACE ":" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${VORPA_DEBIAN_DIR}/copyright ${VORPA_DEBIAN_CHANGELOG}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${VORPA_DEBIAN_DIR}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME vorpa)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_DESCRIPTION "bzip2 compression and folder backup, the command-line tool
vorpa compresses files with bzip2 and backs up, lists, verifies and restores
folder trees in its own package format. Without a command word it takes
bzip2's own command line (so tar -I vorpa works), and it installs vbzip2,
vbunzip2 and vbzcat, which compress, decompress and decompress to standard
output as bzip2, bunzip2 and bzcat do, on every core.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvorpa0)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# A new shared library in a system folder: ldconfig sees it through dpkg's
# trigger. CPack's own dependency search would also write a postinst and a
# postrm that call ldconfig themselves, so the library's dependencies are
# found at packing time instead (cmake/PackagingDepends.cmake).
set(VORPA_RUNTIME_CONTROL ${PROJECT_BINARY_DIR}/packaging/runtime)
file(WRITE ${VORPA_RUNTIME_CONTROL}/triggers "activate-noawait ldconfig\n")
# Programs built against libvorpa.so.0 need at least the version that
# brought the symbols they use (the symbols file); the shlibs file serves
# what reads no symbols file.
file(WRITE ${VORPA_RUNTIME_CONTROL}/shlibs "libvorpa 0 libvorpa0 (>= ${PROJECT_VERSION})\n")
configure_file(${VORPA_DEBIAN_DIR}/libvorpa0.symbols ${VORPA_RUNTIME_CONTROL}/symbols COPYONLY)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${VORPA_RUNTIME_CONTROL}/triggers ${VORPA_RUNTIME_CONTROL}/shlibs ${VORPA_RUNTIME_CONTROL}/symbols)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
set(CPACK_VORPA_RUNTIME_LIBRARY ${PROJECT_BINARY_DIR}/libvorpa.so.${PROJECT_VERSION})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingDepends.cmake)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "bzip2 compression and folder backup, shared library
libvorpa compresses files with bzip2 and backs up and restores folder trees
through four C functions.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvorpa-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${VORPA_SAME_RUNTIME}")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "bzip2 compression and folder backup, development files
The header vorpa.h, the libvorpa.so link, a pkg-config file (vorpa) and a
CMake package (find_package(Vorpa), Vorpa::vorpa).")

include(CPack)
