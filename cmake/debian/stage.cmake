# SPDX-License-Identifier: MIT
# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the files it staged for the
# Debian packages, one folder per install component under
# CPACK_TEMPORARY_DIRECTORY, before it builds the packages.
#
# A build configured for a prefix outside the system's library folders gives
# the program and the libraries an RPATH to find each other there; under
# /usr the dynamic loader finds them itself, and Debian wants no RPATH, so
# the staged copies lose it.
#
# dpkg-shlibdeps, which CPack runs on each package alone, must find the
# libraries the program needs although they are staged for another package:
# their folders become its private search folders.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(library_dirs "")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")  # ELF
    continue()
  endif()
  file(RPATH_REMOVE FILE "${file}")
  if(file MATCHES "/lib[^/]*\\.so\\.[0-9]")
    get_filename_component(dir "${file}" DIRECTORY)
    list(APPEND library_dirs "${dir}")
  endif()
endforeach()
list(REMOVE_DUPLICATES library_dirs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${library_dirs})
