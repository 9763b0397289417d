# SPDX-License-Identifier: LGPL-3.0-or-later
# Replays INPUTS with the case lines on (no oracle, no call limit) into OUT
# and fails when OUT differs from EXPECTED, showing the differences.
execute_process(COMMAND ${REPLAY} --cases --no-oracle ${INPUTS} OUTPUT_FILE ${OUT} ERROR_VARIABLE log
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "arq_replay failed (${status}):\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${OUT} RESULT_VARIABLE differs)
if(differs)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u ${EXPECTED} ${OUT})
  endif()
  message(FATAL_ERROR "the decoded calls changed: ${OUT} differs from ${EXPECTED}")
endif()
