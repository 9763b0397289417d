# SPDX-License-Identifier: LGPL-3.0-or-later
# Encodes the seeds file SEEDS into OUT and replays them.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${REPLAY} --encode ${SEEDS} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the seeds do not encode")
endif()
execute_process(COMMAND ${REPLAY} --call-limit=20 ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the seeds replay with a finding (${status})")
endif()
