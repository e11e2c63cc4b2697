# Fails unless the shared library exports exactly its 27 operations.
set(expected
  GetDeviceIP GetDevicePort SetDebug SetDeviceIP SetDevicePort
  qor_abort qor_control_read qor_control_write qor_disable_dppwr qor_dpcd_read qor_dpcd_write
  qor_edid_read qor_edid_write qor_enable_dppwr qor_force_error qor_get_dppwr qor_get_hotplug
  qor_get_mode qor_get_state qor_interrupt_request qor_plug_in qor_plug_out qor_read_error_summary
  qor_results_read qor_set_mode qor_set_state qor_version_read)
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
  # "<value> <type> <name>[@version]"; absolute symbols (A) are version nodes, not code.
  if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^@ ]+)")
    if(NOT CMAKE_MATCH_1 STREQUAL "A")
      list(APPEND exported ${CMAKE_MATCH_2})
    endif()
  endif()
endforeach()
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${exported})
  message(FATAL_ERROR "exports differ\n  not expected: ${extra}\n  missing: ${missing}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exports, as expected")
