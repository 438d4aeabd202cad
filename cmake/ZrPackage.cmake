# The host SDK as a package another project builds against: find_package(zerith CONFIG) gives
# zerith::host and zerith::zrtools2, and pkg-config knows zerith-host and zerith-zrtools2.
include(CMakePackageConfigHelpers)

set(ZR_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zerith)
install(EXPORT zerithTargets NAMESPACE zerith:: DESTINATION ${ZR_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/package/zerithConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/zerithConfig.cmake INSTALL_DESTINATION ${ZR_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/zerithConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/zerithConfig.cmake
              ${PROJECT_BINARY_DIR}/package/zerithConfigVersion.cmake
        DESTINATION ${ZR_PACKAGE_DIR})

# The pkg-config files find the prefix from their own folder (pkg-config's ${pcfiledir}), as
# the CMake package does, so a prefix moved elsewhere, or given to `cmake --install --prefix`,
# still works.
set(ZR_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH ZR_PREFIX_FROM_PKGCONFIG_DIR
     ${CMAKE_INSTALL_PREFIX}/${ZR_PKGCONFIG_DIR} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZR_PREFIX_FROM_PKGCONFIG_DIR "${ZR_PREFIX_FROM_PKGCONFIG_DIR}")
foreach(name zerith-host zerith-zrtools2)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/package/${name}.pc.in
                 ${PROJECT_BINARY_DIR}/package/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${name}.pc DESTINATION ${ZR_PKGCONFIG_DIR})
endforeach()
