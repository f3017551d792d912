# Debian packages from CPack (cpack -G DEB in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr), one per install component (cmake/Install.cmake):
#   vorpa          the tool, vbzip2, vbunzip2, vbzcat, vorpa(1), the bash completion
#   libvorpa0      the shared library (SONAME libvorpa.so.0)
#   libvorpa-dev   vorpa.h, the libvorpa.so link, pkg-config file, CMake package
# The system libraries each needs are found by dpkg-shlibdeps; the tool and
# the development files need libvorpa0 of the very same version. The build's
# options hold here too: with VORPA_WINDOW=OFF no X11 library is needed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorpa)
set(CPACK_PACKAGE_VENDOR "Vorpa")
set(CPACK_PACKAGE_CONTACT "Vorpa developers <vorpa@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
set(VORPA_SAME_RUNTIME "libvorpa0 (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME vorpa)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${VORPA_SAME_RUNTIME}")
set(CPACK_DEBIAN_TOOL_DESCRIPTION "bzip2 compression and folder backup, the command-line tool
vorpa compresses files with bzip2 and backs up, lists, verifies and restores
folder trees in its own package format. Without a command word it takes
bzip2's own command line (so tar -I vorpa works), and it installs vbzip2,
vbunzip2 and vbzcat, which compress, decompress and decompress to standard
output as bzip2, bunzip2 and bzcat do, on every core.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvorpa0)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# A new shared library in a system folder: let ldconfig see it.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/runtime/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/runtime/triggers)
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
