# SPDX-License-Identifier: MIT
# Fails when the given object has any relocation, that is when its code refers
# to any symbol outside itself (such as a memcpy or memset call).
execute_process(COMMAND ${OBJDUMP} -r ${OBJECT} OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${OBJECT}")
endif()
if(_out MATCHES "IMAGE_REL_|R_X86_64_")
  message(FATAL_ERROR "${OBJECT} refers to other symbols:\n${_out}")
endif()
