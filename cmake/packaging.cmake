# The Debian package of the programs (cpack -G DEB), from the build folder:
#   cpack -G DEB --config build/default/CPackConfig.cmake

# Debian keeps a package's documents under share/doc/PACKAGE, whatever the
# project calls itself.
set(DM_DOC_DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/dunmarrow-ce)

# The demo folder the build makes (target demo_saves), as a player copies
# it to try the editor; the list is the one the demo rule makes.
get_directory_property(dm_demo_files DIRECTORY ${PROJECT_SOURCE_DIR}/data
                       DEFINITION DM_DEMO_FILES)
if(NOT dm_demo_files)
  message(FATAL_ERROR "data/CMakeLists.txt no longer sets DM_DEMO_FILES, the demo saves")
endif()
install(FILES ${dm_demo_files} DESTINATION ${DM_DOC_DESTINATION}/demo)

# The copyright file every Debian package carries.
set(dm_copyright ${CMAKE_BINARY_DIR}/copyright)
file(WRITE ${dm_copyright} [=[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Dunmarrow CE
Upstream-Contact: Dunmarrow CE team <team@dunmarrow.example>

Files: *
Copyright: the Dunmarrow CE team
License: unstated
 The Dunmarrow CE team has not stated a license for this work yet; ask the
 team at team@dunmarrow.example before you redistribute it.
]=])
install(FILES ${dm_copyright} DESTINATION ${DM_DOC_DESTINATION})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dunmarrow-ce)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Dunmarrow CE team")
set(CPACK_PACKAGE_CONTACT "Dunmarrow CE team <team@dunmarrow.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen save editor for the game Dunmarrow")
# Wrapped here: dpkg shows the lines as they are.
set(CPACK_PACKAGE_DESCRIPTION [=[
Dunmarrow CE edits the save files of the role-playing game Dunmarrow: the
values of each hero and the party's money, written back into the same
bytes of the save.

dunmarrow-ce is the full-screen, keyboard-driven editor, for a terminal of
80x25 cells; dunmarrow-save reads and edits saves from the shell, with
JSON output; dunmarrow-lang builds and checks the language file that holds
every text, in English and Russian, and the game data the editor searches
for. Demo saves to try the editor on are in /usr/share/doc/dunmarrow-ce.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package lands in the build folder, from wherever cpack is run.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Debug information stays in the build folder.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is computed from the programs by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, jq")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Written into CPackConfig.cmake as they stand here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/" "/\\.cache/")

include(CPack)
