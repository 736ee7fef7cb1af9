# The Debian package of the programs (cpack -G DEB), from the build folder:
#   cpack -G DEB --config build/default/CPackConfig.cmake

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dunmarrow-ce)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Dunmarrow CE team")
set(CPACK_PACKAGE_CONTACT "Dunmarrow CE team <team@dunmarrow.example>")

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
install(FILES ${dm_demo_files} DESTINATION ${DM_DOC_DESTINATION}/examples)

# The copyright file every Debian package carries, in Debian's
# machine-readable format: the notice and the licence of LICENSE.
set(dm_license_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dm_license_file})
file(READ ${dm_license_file} dm_license)
if(NOT dm_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" followed by a blank one")
endif()
set(dm_copyright_holders "${CMAKE_MATCH_1}")
# The licence is what follows the notice, each line indented by one blank
# and each blank line a lone dot, as the format has it.
string(FIND "${dm_license}" "${CMAKE_MATCH_0}" dm_notice_at)
string(LENGTH "${CMAKE_MATCH_0}" dm_notice_length)
math(EXPR dm_text_at "${dm_notice_at} + ${dm_notice_length}")
string(SUBSTRING "${dm_license}" ${dm_text_at} -1 dm_license_text)
string(STRIP "${dm_license_text}" dm_license_text)
string(REPLACE "\n\n" "\n.\n" dm_license_text "${dm_license_text}")
string(REPLACE "\n" "\n " dm_license_text "${dm_license_text}")
set(dm_copyright ${CMAKE_BINARY_DIR}/copyright)
file(WRITE ${dm_copyright} "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Dunmarrow CE
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${dm_copyright_holders}
License: Expat
Comment: The MIT licence, which this format calls Expat.

License: Expat
 ${dm_license_text}
")
install(FILES ${dm_copyright} DESTINATION ${DM_DOC_DESTINATION})


# The changelog of a package that is its own source (a native one, as Debian
# says): an entry for each version of NEWS.md, what it brought.
set(dm_changelog ${CMAKE_BINARY_DIR}/changelog)
set(dm_news ${PROJECT_SOURCE_DIR}/NEWS.md)
add_custom_command(
  OUTPUT ${dm_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -DPACKAGE=${CPACK_PACKAGE_NAME} -DVERSION=${PROJECT_VERSION}
          -DMAINTAINER=${CPACK_PACKAGE_CONTACT} -DNEWS=${dm_news} -DOUT=${dm_changelog}
          -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMAND ${DM_GZIP} -9 -n -f ${dm_changelog}
  DEPENDS ${dm_news} ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMENT "Writing the Debian changelog from NEWS.md"
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${dm_changelog}.gz)
install(FILES ${dm_changelog}.gz DESTINATION ${DM_DOC_DESTINATION})

# The README beside it, compressed as Debian keeps documents of its size.
set(dm_readme ${CMAKE_BINARY_DIR}/README.md)
add_custom_command(
  OUTPUT ${dm_readme}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${dm_readme}
  COMMAND ${DM_GZIP} -9 -n -f ${dm_readme}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md
  COMMENT "Compressing the README for the package"
  VERBATIM)
add_custom_target(readme_document ALL DEPENDS ${dm_readme}.gz)
install(FILES ${dm_readme}.gz DESTINATION ${DM_DOC_DESTINATION})

# cpack dates the files of the package from SOURCE_DATE_EPOCH: the date the
# build took, as the manual pages and the changelog have it.
set(dm_cpack_config ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${dm_cpack_config} CONTENT [=[
include("@PROJECT_SOURCE_DIR@/cmake/source_date.cmake")
dm_take_source_date("@DM_SOURCE_DATE_EPOCH_FILE@")
]=] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${dm_cpack_config})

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
for. Demo saves to try the editor on are in
/usr/share/doc/dunmarrow-ce/examples.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package lands in the build folder, from wherever cpack is run.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Debug information stays in the build folder.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# A tool for the saves of a game, no game: Debian keeps games in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is computed from the programs by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, jq")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Written into CPackConfig.cmake as they stand here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/" "/\\.cache/")

include(CPack)
