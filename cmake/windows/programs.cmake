# What every Windows program of the project carries: the manifest
# (program.manifest) as a resource. Included by the top CMakeLists.txt once
# the programs are defined.
enable_language(RC)
set(dm_windows_manifest ${CMAKE_CURRENT_LIST_DIR}/program.manifest)
set(dm_windows_rc ${CMAKE_BINARY_DIR}/generated/program.rc)
set(DM_WINDOWS_MANIFEST ${dm_windows_manifest})
configure_file(${CMAKE_CURRENT_LIST_DIR}/program.rc.in ${dm_windows_rc} @ONLY)

foreach(program dunmarrow-ce dunmarrow-save dunmarrow-lang dunmarrow-demo)
  if(TARGET ${program})
    target_sources(${program} PRIVATE ${dm_windows_rc})
    set_source_files_properties(${dm_windows_rc} TARGET_DIRECTORY ${program}
                                PROPERTIES OBJECT_DEPENDS ${dm_windows_manifest})
  endif()
endforeach()
