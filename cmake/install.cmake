# Installing egomap like any Unix tool: the programs in bin/, the man
# pages in share/man/man1, and the core library with its headers as the CMake package
# "egomap", so that other code can call the readers and queries:
#
#   find_package(egomap REQUIRED)
#   target_link_libraries(my_tool PRIVATE egomap::core)
#   #include "egomap/map/table_readers.h"  /  "egomap/query/queries.h"
include(CMakePackageConfigHelpers)

set(EGOMAP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/egomap)

install(TARGETS egomap egomap-plot egomap-import egomap-check egomap-batch egomap-track RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Every program has a man page of its own.
install(FILES ${PROJECT_SOURCE_DIR}/man/egomap.1 ${PROJECT_SOURCE_DIR}/man/egomap-plot.1
  ${PROJECT_SOURCE_DIR}/man/egomap-batch.1 ${PROJECT_SOURCE_DIR}/man/egomap-import.1
  ${PROJECT_SOURCE_DIR}/man/egomap-check.1 ${PROJECT_SOURCE_DIR}/man/egomap-track.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set_target_properties(egomap_core PROPERTIES EXPORT_NAME core OUTPUT_NAME egomap)
install(TARGETS egomap_core EXPORT egomapTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The public headers keep their module folders under include/egomap; nothing of src/ is installed.
foreach(header ${EGOMAP_PUBLIC_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/include/egomap/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/egomap/${folder})
endforeach()
install(EXPORT egomapTargets NAMESPACE egomap:: DESTINATION ${EGOMAP_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/egomapConfig.cmake.in
  ${PROJECT_BINARY_DIR}/egomapConfig.cmake
  INSTALL_DESTINATION ${EGOMAP_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/egomapConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/egomapConfig.cmake ${PROJECT_BINARY_DIR}/egomapConfigVersion.cmake
  DESTINATION ${EGOMAP_CMAKE_DIR})
