# Fails unless every program given needs the C++ library WANTED
# (libc++.so) and not the other one (libstdc++.so): the build asked for one
# library, and a dependency built with the other must not have slipped in.
find_program(READELF readelf REQUIRED)
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${READELF} -d "${program}" OUTPUT_VARIABLE dynamic
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${program}")
  endif()
  if(NOT dynamic MATCHES "${WANTED}")
    message(FATAL_ERROR "${program} does not link ${WANTED}")
  endif()
  if(dynamic MATCHES "${UNWANTED}")
    message(FATAL_ERROR "${program} links ${UNWANTED} as well as ${WANTED}")
  endif()
endforeach()
message(STATUS "every program links ${WANTED} alone")
