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

# pkg-config files name the prefix they are installed under, which `cmake --install --prefix`
# may change: they are made at install time.
foreach(name zerith-host zerith-zrtools2)
  install(CODE "
    set(CMAKE_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/package/${name}.pc.in\"
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${name}.pc\"
                   @ONLY)")
endforeach()
