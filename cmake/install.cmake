# cmake --install: the three libraries, the setup layer and travex, the public headers under
# include/ (their folder paths kept), the configuration store's libraries that libtravex.so loads at
# run time (lib/prandel/, beside it as in the build tree), a CMake package and a pkg-config file per
# linkable library.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(TRAVEX_PACKAGE_VERSION 1.0.0)

# Installed programs find the libraries in the install's library directory.
file(RELATIVE_PATH _qv_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(travex_host PROPERTIES INSTALL_RPATH "$ORIGIN/${_qv_bin_to_lib}" EXPORT_NAME travex_tool)
set_target_properties(travexhost PROPERTIES EXPORT_NAME host)
set_target_properties(tarnemu qvtnru PROPERTIES INSTALL_RPATH "$ORIGIN")
foreach(lib prd prdutils)
  set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
endforeach()

install(TARGETS travex tarnemu travexhost travex_host EXPORT TravexTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS qvtnru LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS prd prdutils LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/prandel)

# Headers: the framework's and the emulator's (not the store libraries' own sources), the catalogue
# the setup layer names boards from, its generated table of attribute names, and the library's
# exported declarations (the headers that mark a declaration QV_EXPORT).
install(DIRECTORY framework emulator DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h"
        PATTERN "framework/store/prd" EXCLUDE PATTERN "framework/store/prdutils" EXCLUDE)
install(DIRECTORY qvtnru/catalogue DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qvtnru FILES_MATCHING PATTERN "*.h")
install(FILES qvtnru/support/tExactValue.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qvtnru/support)
install(FILES ${QV_GEN_DIR}/kAttributeNames.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
file(GLOB_RECURSE _qv_product_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/qvtnru/*.h)
foreach(header ${_qv_product_headers})
  file(STRINGS ${CMAKE_SOURCE_DIR}/${header} _qv_exports REGEX "^[ ]*QV_EXPORT ")
  if(_qv_exports)
    get_filename_component(_qv_dir ${header} DIRECTORY)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${_qv_dir})
  endif()
endforeach()

set(_qv_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Travex)
install(EXPORT TravexTargets NAMESPACE Travex:: DESTINATION ${_qv_package_dir})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/package/TravexConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/TravexConfig.cmake INSTALL_DESTINATION ${_qv_package_dir}
                              PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/TravexConfigVersion.cmake
                                 VERSION ${TRAVEX_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/TravexConfig.cmake ${CMAKE_BINARY_DIR}/package/TravexConfigVersion.cmake
        DESTINATION ${_qv_package_dir})

# The pkg-config files find the prefix from where they lie, so that any prefix given at install time
# (cmake --install --prefix) holds.
file(RELATIVE_PATH TRAVEX_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
foreach(pc travex tarnemu travexhost)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/package/${pc}.pc.in ${CMAKE_BINARY_DIR}/package/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
