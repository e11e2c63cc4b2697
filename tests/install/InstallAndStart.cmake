# Installs the build into a fresh prefix, moves the prefix elsewhere, and starts the
# installed program offscreen: it must find its library through its relative library
# path and keep running until it is stopped.
set(first ${WORK}/prefix)
set(moved ${WORK}/moved)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${first}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc})")
endif()
file(RENAME ${first} ${moved})

foreach(file bin/Vantorel bin/defaultEDID.dpe bin/defaultDPCD.dpd include/Displayport_api_1.h
             lib/libKestrine.so lib/libKestrine.so.1 lib/pkgconfig/kestrine.pc)
  if(NOT EXISTS ${moved}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB versioned ${moved}/lib/libKestrine.so.1.*)
if(NOT versioned)
  message(FATAL_ERROR "the versioned library is missing")
endif()

# The pkg-config file finds the moved prefix from its own place.
execute_process(COMMAND pkg-config --cflags --libs kestrine
  OUTPUT_VARIABLE flags RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT flags MATCHES "moved/lib/pkgconfig/\\.\\./\\.\\./include" OR NOT flags MATCHES "-lKestrine")
  message(FATAL_ERROR "pkg-config gave '${flags}' (${rc})")
endif()

# Without a library path of the environment, the loader finds the library only through
# the program's own relative path. Stopped by the time-out, it was still running.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen
  ${moved}/bin/Vantorel
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 3)
if(NOT rc MATCHES "timeout")
  message(FATAL_ERROR "the installed program ended (${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK})
