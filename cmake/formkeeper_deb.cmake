# SPDX-License-Identifier: MIT
# The Debian packages that `cpack -G DEB` makes in a Linux build folder,
# split as Debian does and always under /usr, whatever install prefix the
# build has:
#   formkeeper         the program (install component "program") with its
#                      desktop entry, icon and metainfo
#   libformkeeper<N>   the shared libraries ("runtime"), N their SONAME
#                      version, with their shlibs and ldconfig trigger
#   libformkeeper-dev  headers, CMake package, pkg-config files and the .so
#                      links ("development")
# Each holds usr/share/doc/<package>/copyright and changelog.Debian.gz.
# Their dependencies on other packages come from dpkg-shlibdeps; those among
# themselves name this exact version.

set(FORMKEEPER_DEB_MAINTAINER "formkeeper maintainers <maintainers@formkeeper.example>"
    CACHE STRING "The Maintainer field of the Debian packages")
# Upstream version and Debian revision.
set(FORMKEEPER_DEB_RELEASE 1)
set(FORMKEEPER_DEB_VERSION ${PROJECT_VERSION}-${FORMKEEPER_DEB_RELEASE})
get_target_property(formkeeper_soversion formkeeper_persistence SOVERSION)
set(FORMKEEPER_DEB_RUNTIME libformkeeper${formkeeper_soversion})

# The docs every package holds, made here from the templates in debian/
# (without their leading comment lines): copyright with the holder and the
# licence text of LICENSE; the changelog with this version, dated now (or
# at SOURCE_DATE_EPOCH) and compressed as Debian wants (gzip -9n).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
  ${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(FORMKEEPER_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${licence}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
set(FORMKEEPER_LICENSE_TEXT " ${terms}")
string(TIMESTAMP FORMKEEPER_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(deb_docs ${PROJECT_BINARY_DIR}/debian)
function(formkeeper_deb_doc template output)
  file(READ ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian/${template} text)
  string(REGEX REPLACE "^(#[^\n]*\n)+" "" text "${text}")
  string(CONFIGURE "${text}" text @ONLY)
  file(WRITE ${deb_docs}/${output} "${text}")
endfunction()
formkeeper_deb_doc(copyright.in copyright)
formkeeper_deb_doc(changelog.in changelog.Debian)
execute_process(COMMAND gzip -9nf ${deb_docs}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)

# The packages, by install component. The docs are installed only into
# them: a plain `cmake --install` leaves them out.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL development)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libformkeeper-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
if(FORMKEEPER_SHARED)
  list(APPEND CPACK_COMPONENTS_ALL runtime)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${FORMKEEPER_DEB_RUNTIME})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME ${FORMKEEPER_DEB_RUNTIME}
          COMPONENT runtime EXCLUDE_FROM_ALL)
endif()
if(TARGET formkeeper_qt)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS qt6-base-dev)
endif()
if(TARGET formkeeper)
  list(APPEND CPACK_COMPONENTS_ALL program)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME formkeeper)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
  if(FORMKEEPER_SHARED)
    set(CPACK_COMPONENT_PROGRAM_DEPENDS runtime)
  endif()
endif()
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} COMPONENT)
  install(FILES ${deb_docs}/copyright ${deb_docs}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# The descriptions: a summary line, then the text CPack indents.
set(about "formkeeper keeps what a user set in a window's edit boxes, lists, combo
boxes, check boxes, radio groups and page controls from one run to the
next, as NAME=VALUE lines of a plain-text state file.
")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "remembers what you set in a window's controls
${about}
This package holds the program formkeeper.")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "form state keeper library - shared libraries
${about}
This package holds the shared libraries: libformkeeper_persistence, the
Qt-free core, and libformkeeper_qt, its binding to Qt 6 Widgets.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "form state keeper library - development files
${about}
This package holds what a C++20 program needs to use the libraries: their
headers, the CMake package (find_package(formkeeper)) and the pkg-config
files formkeeper and formkeeper-qt.")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME formkeeper)
set(CPACK_PACKAGE_VENDOR formkeeper)
set(CPACK_PACKAGE_CONTACT "${FORMKEEPER_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FORMKEEPER_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE formkeeper)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${FORMKEEPER_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Folders 0755 whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Fits the staged files to /usr and lets dpkg-shlibdeps see the libraries
# of the other package (debian/stage.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/stage.cmake)
include(CPack)
