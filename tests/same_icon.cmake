# Draws the icon as SVG with SCRIPT and fails unless it is the COMMITTED file.
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${DRAWN} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DRAWN} ${COMMITTED}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${COMMITTED} is not the picture ${SCRIPT} draws: run ${SCRIPT} ${COMMITTED}")
endif()
