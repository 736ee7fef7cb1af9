# Run as a script (cmake -P, by the target uninstall) it removes what the
# last install from this build folder put down, as install_manifest.txt in
# MANIFEST lists it, then the folders of the project's own that are left
# empty (share/dunmarrow-ce, share/doc/dunmarrow-ce and its examples).
# Folders others share (bin, share/man/man1 ...) stay, empty or not.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} is missing (install from this build first)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(folders "")
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  if(folder MATCHES "/dunmarrow-ce(/examples)?$")
    list(APPEND folders "${folder}")
  endif()
endforeach()
# The deepest first, so that examples goes before its parent.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  file(GLOB left "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing the folder ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
