# SPDX-License-Identifier: LGPL-3.0-or-later
# Checks that the dynamic symbol table of LIBRARY defines REALPluginMain and
# nothing else. Run as: cmake -DNM=nm -DLIBRARY=ArqPlugin.so -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "[^ ]+ [^ ]+$" entry "${line}")
  list(APPEND names "${entry}")
endforeach()
if(NOT names STREQUAL "T REALPluginMain")
  message(FATAL_ERROR "${LIBRARY} defines other dynamic symbols than REALPluginMain:\n${listing}")
endif()
message(STATUS "${LIBRARY} exports only REALPluginMain")
