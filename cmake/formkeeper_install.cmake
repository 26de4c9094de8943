# SPDX-License-Identifier: MIT
# Install rules and the Debian packages. The libraries are exported as
# formkeeper::persistence (the Qt-free core) and, when the Qt binding is
# built, formkeeper::qt, with their public headers, a CMake package
# (find_package(formkeeper [COMPONENTS persistence qt])) and pkg-config
# files; the program comes with its desktop entry, icon and AppStream
# metainfo. Everything belongs to one of three install components, which
# become the Debian packages (formkeeper_deb.cmake): program, runtime (the
# shared libraries) and development (headers, static or linker-only files,
# the CMake package and the pkg-config files).
include(CMakePackageConfigHelpers)

set(FORMKEEPER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/formkeeper)
set(FORMKEEPER_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(formkeeper_libraries formkeeper_persistence)
if(TARGET formkeeper_qt)
  list(APPEND formkeeper_libraries formkeeper_qt)
  set_target_properties(formkeeper_qt PROPERTIES
    EXPORT_NAME qt
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  # The binding's public headers are those in include/formkeeper/ that the
  # core does not list, unless the binding lists its own.
  get_target_property(qt_header_sets formkeeper_qt INTERFACE_HEADER_SETS)
  if(NOT "HEADERS" IN_LIST qt_header_sets)
    file(GLOB qt_headers ${PROJECT_SOURCE_DIR}/include/formkeeper/*.h)
    get_target_property(core_headers formkeeper_persistence HEADER_SET)
    list(REMOVE_ITEM qt_headers ${core_headers})
    if(qt_headers)
      target_sources(formkeeper_qt PUBLIC
        FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/include FILES ${qt_headers})
    endif()
  endif()
endif()

# The header sets give an installed target its include folder with CMake
# 3.23 and later; this gives it to consumers with an older CMake too.
foreach(library IN LISTS formkeeper_libraries)
  target_include_directories(${library} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

# An install outside the system's library folders (a staging prefix, /opt,
# /usr/local) finds its own libraries: the program looks in its LIBDIR, the
# libraries next to themselves. The system folders need no RPATH.
if(NOT "${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES
   AND NOT "${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES)
  file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(${formkeeper_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
  if(TARGET formkeeper)
    set_target_properties(formkeeper PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  endif()
endif()

# One export set, and one targets file, per package component, so that
# find_package(formkeeper COMPONENTS persistence) loads nothing that needs Qt.
function(formkeeper_install_library target export)
  install(TARGETS ${target}
    EXPORT ${export}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
            NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
  install(EXPORT ${export}
    NAMESPACE formkeeper::
    DESTINATION ${FORMKEEPER_CMAKE_DIR}
    COMPONENT development)
endfunction()
formkeeper_install_library(formkeeper_persistence formkeeperPersistenceTargets)
set(FORMKEEPER_COMPONENTS persistence)
if(TARGET formkeeper_qt)
  formkeeper_install_library(formkeeper_qt formkeeperQtTargets)
  list(APPEND FORMKEEPER_COMPONENTS qt)
endif()

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/formkeeperConfig.cmake.in
  ${PROJECT_BINARY_DIR}/formkeeperConfig.cmake
  INSTALL_DESTINATION ${FORMKEEPER_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/formkeeperConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/formkeeperConfig.cmake
  ${PROJECT_BINARY_DIR}/formkeeperConfigVersion.cmake
  DESTINATION ${FORMKEEPER_CMAKE_DIR}
  COMPONENT development)

# pkg-config: formkeeper for the core, formkeeper-qt for the binding. The
# files find the prefix from their own folder (${pcfiledir}), so one build
# serves any install prefix; only an absolute LIBDIR or INCLUDEDIR is
# written as it is.
if(IS_ABSOLUTE "${FORMKEEPER_PKGCONFIG_DIR}")
  set(FORMKEEPER_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pc_to_prefix /prefix/${FORMKEEPER_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(FORMKEEPER_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(FORMKEEPER_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(FORMKEEPER_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/formkeeper.pc.in
               ${PROJECT_BINARY_DIR}/formkeeper.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/formkeeper.pc DESTINATION ${FORMKEEPER_PKGCONFIG_DIR}
        COMPONENT development)
if(TARGET formkeeper_qt)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/formkeeper-qt.pc.in
                 ${PROJECT_BINARY_DIR}/formkeeper-qt.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/formkeeper-qt.pc DESTINATION ${FORMKEEPER_PKGCONFIG_DIR}
          COMPONENT development)
endif()

# The program and, on a free desktop, what it needs to offer it in its menu.
if(TARGET formkeeper)
  install(TARGETS formkeeper RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
endif()
if(TARGET formkeeper AND UNIX AND NOT APPLE)
  set(data ${PROJECT_SOURCE_DIR}/data)
  install(FILES ${data}/${FORMKEEPER_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  install(FILES ${data}/${FORMKEEPER_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)
  install(FILES ${data}/${FORMKEEPER_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
  # The manual page, compressed as Debian wants it (gzip -9n); man reads it
  # so anywhere.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${data}/formkeeper.1)
  execute_process(COMMAND gzip -9nc ${data}/formkeeper.1
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/formkeeper.1.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${PROJECT_BINARY_DIR}/formkeeper.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(${CMAKE_CURRENT_LIST_DIR}/formkeeper_deb.cmake)
endif()
