# SPDX-License-Identifier: MIT
# The binding's sources that need Qt Core only: StoredForm and the readings
# of the kinds' values it shares with restore. The binding compiles them with
# the rest of it; the fuzz build, which has no Qt Widgets, compiles them
# alone (fuzz/CMakeLists.txt).
set(FORMKEEPER_QT_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/entry_values.cpp ${CMAKE_CURRENT_LIST_DIR}/entry_values.h
  ${CMAKE_CURRENT_LIST_DIR}/error_text.h
  ${CMAKE_CURRENT_LIST_DIR}/field_text.cpp ${CMAKE_CURRENT_LIST_DIR}/field_text.h
  ${CMAKE_CURRENT_LIST_DIR}/multi_line_text.cpp ${CMAKE_CURRENT_LIST_DIR}/multi_line_text.h
  ${CMAKE_CURRENT_LIST_DIR}/stored_form.cpp)
