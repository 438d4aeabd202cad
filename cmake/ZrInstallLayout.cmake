# Where `cmake --install` puts things: zrhost in bin/, libzrtools2 in lib/, the modules in a
# folder of their own. The installed zrhost and gallery.p find the rest relative to
# themselves, so the prefix can be moved.
set(ZR_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/zerith/modules)

# The module folder as seen from zrhost's folder, and libzrtools2's folder as seen from the
# module folder.
file(RELATIVE_PATH ZR_MODULES_FROM_BINDIR
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${ZR_INSTALL_MODULEDIR})
file(RELATIVE_PATH ZR_LIBDIR_FROM_MODULEDIR
     ${CMAKE_INSTALL_PREFIX}/${ZR_INSTALL_MODULEDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

# zr_install_module(TARGET): installs a module into the module folder.
function(zr_install_module target)
  install(TARGETS ${target} LIBRARY DESTINATION ${ZR_INSTALL_MODULEDIR})
endfunction()
