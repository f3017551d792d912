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

configure_file(${CMAKE_CURRENT_LIST_DIR}/vorpa.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vorpa.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vorpa.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
