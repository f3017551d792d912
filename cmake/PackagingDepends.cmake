# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): libvorpa0's
# dependencies, as dpkg-shlibdeps finds them for the built library. CPack
# would find the same, but writes maintainer scripts that call ldconfig
# when it does; the package has the ldconfig trigger instead.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(work ${CPACK_PACKAGE_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${work})
# dpkg-shlibdeps wants a source package around it; an empty control will do.
file(WRITE ${work}/debian/control "")
execute_process(COMMAND dpkg-shlibdeps -O ${CPACK_VORPA_RUNTIME_LIBRARY}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE substitution OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT substitution MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${CPACK_VORPA_RUNTIME_LIBRARY}: ${errors}")
endif()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
