# The Windows zip, from the windows build folder:
#   cpack -G ZIP --config build/windows/CPackConfig.cmake
# makes build/windows/dunmarrow-ce-VERSION-win64.zip, to unpack into the
# folder of the saves: the three programs and language.dat at its top,
# README.txt and LICENSE.txt beside them, the demo saves in examples\ so
# that no save of the player's is overwritten.

# The demo folder the build makes (target demo_saves), as the Debian
# package has it.
get_directory_property(dm_demo_files DIRECTORY ${PROJECT_SOURCE_DIR}/data
                       DEFINITION DM_DEMO_FILES)
if(NOT dm_demo_files)
  message(FATAL_ERROR "data/CMakeLists.txt no longer sets DM_DEMO_FILES, the demo saves")
endif()
install(FILES ${dm_demo_files} DESTINATION examples)

# Texts with the line ends of Windows, for Notepad of old.
set(dm_windows_texts ${CMAKE_BINARY_DIR}/windows-texts)
foreach(text IN ITEMS "cmake/windows/README.txt:README.txt" "LICENSE:LICENSE.txt")
  string(REPLACE ":" ";" text "${text}")
  list(GET text 0 source)
  list(GET text 1 name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
  file(READ ${PROJECT_SOURCE_DIR}/${source} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${dm_windows_texts}/${name} "${content}")
  install(FILES ${dm_windows_texts}/${name} DESTINATION .)
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dunmarrow-ce)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Dunmarrow CE team")
set(CPACK_PACKAGE_FILE_NAME dunmarrow-ce-${PROJECT_VERSION}-win64)
# The files at the top of the zip, no folder around them.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Debug information stays in the build folder.
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
