# cmake --install: the shared library with its SONAME, vorpa.h, the tool, a
# pkg-config file and a CMake package (find_package(Vorpa) -> Vorpa::vorpa).
include(CMakePackageConfigHelpers)

set(VORPA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vorpa)

install(TARGETS vorpa EXPORT VorpaTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
)
install(TARGETS vorpa_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT VorpaTargets NAMESPACE Vorpa:: DESTINATION ${VORPA_CMAKE_DIR})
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
  \"${CMAKE_CURRENT_BINARY_DIR}/vorpa.pc\" @ONLY)")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vorpa.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
