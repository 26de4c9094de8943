# SPDX-License-Identifier: MIT
# The Windows package: `cpack --preset windows` writes
# build/windows/formkeeper-windows-x86_64.zip holding, at its top (Windows
# unpacks a zip into a folder of the zip's name), what the build installs in
# the component "program", stripped. A target joins it with
#   install(TARGETS formkeeper RUNTIME DESTINATION . COMPONENT program)
# (the static .exe needs no DLL beside it). Whatever else is installed stays
# out of the zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME formkeeper)
set(CPACK_PACKAGE_FILE_NAME formkeeper-windows-x86_64)
# Only the component "program", in one zip named as above.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
include(CPack)
