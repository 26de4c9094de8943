# SPDX-License-Identifier: MIT
# The examples are separate CMake projects written against the installed
# package (find_package(formkeeper), formkeeper::qt). Built here, inside the
# tree, their find_package(formkeeper) is redirected to this build's own
# targets, so they build with everything else; scripts/test-install.sh builds
# them against a real install.
include(CMakePackageConfigHelpers)
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/formkeeper-config.cmake
  "# formkeeper from the enclosing build: its targets already exist.\n"
  "set(formkeeper_persistence_FOUND TRUE)\n"
  "if(TARGET formkeeper::qt)\n  set(formkeeper_qt_FOUND TRUE)\nendif()\n")
write_basic_package_version_file(
  ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/formkeeper-config-version.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)

file(GLOB formkeeper_example_lists ${PROJECT_SOURCE_DIR}/examples/*/CMakeLists.txt)
foreach(list_file IN LISTS formkeeper_example_lists)
  get_filename_component(example_dir ${list_file} DIRECTORY)
  add_subdirectory(${example_dir})
endforeach()
