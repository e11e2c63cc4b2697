# Starts instrument-sim on a free port for one second and checks its one line of output
# and its clean exit.
execute_process(COMMAND ${SIM} --port 0 --seconds 1
  OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 10)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "instrument-sim exited with ${rc}")
endif()
if(NOT out MATCHES "^instrument-sim listening on 127\\.0\\.0\\.1:[1-9][0-9]*\n$")
  message(FATAL_ERROR "unexpected output: '${out}'")
endif()
execute_process(COMMAND ${SIM} --port 70000 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 10)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "a port above 65535 was not refused (exit ${rc})")
endif()
