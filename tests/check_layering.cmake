# Fails when a file of the core library includes a header of the terminal
# library or of curses, or when a program built on the core alone
# (CORE_PROGRAM, where given) needs the curses library.
file(GLOB_RECURSE core_files "${SOURCE_DIR}/src/core/*.h" "${SOURCE_DIR}/src/core/*.cpp")
set(breaches "")
foreach(file IN LISTS core_files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "\"terminal/|curses|<term\\.h>|termios")
      string(APPEND breaches "\n  ${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(breaches)
  message(FATAL_ERROR "the core includes terminal headers:${breaches}")
endif()

# A program of the core alone, where the platform has curses.
if(NOT CORE_PROGRAM)
  message(STATUS "the core is free of the terminal")
  return()
endif()
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d "${CORE_PROGRAM}" OUTPUT_VARIABLE dynamic
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${CORE_PROGRAM}")
endif()
if(dynamic MATCHES "curses|tinfo")
  message(FATAL_ERROR "${CORE_PROGRAM} needs curses although it links only the core")
endif()
message(STATUS "the core is free of the terminal")
