# The header-only libraries of the build machine for a cross build: a
# folder in the build tree that links to their folders under /usr/include
# alone, so that the cross compiler sees no other header of the machine.
function(dm_host_headers target folder)
  set(links ${CMAKE_BINARY_DIR}/host-headers/${target})
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: bash scripts/deps.sh --windows installs it")
  endif()
  file(MAKE_DIRECTORY ${links})
  if(NOT EXISTS ${links}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${links}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${links})
endfunction()
