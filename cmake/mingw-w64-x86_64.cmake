# SPDX-License-Identifier: MIT
# Toolchain for the Windows build: the mingw-w64 cross compiler (posix threads
# variant, C++20) producing x86_64 executables that run on their own, with the
# C and C++ runtimes and winpthread linked in statically. CTest runs the
# executables under wine through cmake/wine-run.sh, in a wine prefix private
# to the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FORMKEEPER_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FORMKEEPER_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FORMKEEPER_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FORMKEEPER_MINGW_TRIPLE}-windres)

# Headers, libraries and CMake packages come from the mingw sysroot only, so
# nothing built for Linux is picked up by mistake; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${FORMKEEPER_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes the static libstdc++, libgcc and libwinpthread, so an .exe
# needs no DLL beside the ones every Windows system has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The prefix lives in the build folder: deleting the build folder resets wine.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
