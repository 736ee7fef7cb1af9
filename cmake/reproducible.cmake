# Two builds of one commit give the same package, also in two folders.
#
# The date of the source: the time of the last commit, in seconds since
# 1970 as SOURCE_DATE_EPOCH counts them, or that variable itself when the
# environment sets it. The manual pages, the changelog and the files of the
# package carry it instead of the time of the build. Included, this file adds
# the target source_date, which writes the date to
# DM_SOURCE_DATE_EPOCH_FILE at every build. Run as a script (cmake -P) it
# writes the date of SOURCE_DIR to OUT, and rewrites it only when it changed,
# so that what is made from it is made again only after a new commit.
if(CMAKE_SCRIPT_MODE_FILE)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  else()
    execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch RESULT_VARIABLE status
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
      # A tree without its history, unpacked from an archive: the time the
      # archive kept for the top CMakeLists.txt.
      file(TIMESTAMP "${SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is no number of seconds: '${epoch}'")
  endif()
  file(WRITE "${OUT}.tmp" "${epoch}\n")
  file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.tmp")
  return()
endif()

set(DM_SOURCE_DATE_EPOCH_FILE ${CMAKE_BINARY_DIR}/source_date_epoch)
add_custom_target(source_date ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${DM_SOURCE_DATE_EPOCH_FILE}
          -P ${CMAKE_CURRENT_LIST_FILE}
  BYPRODUCTS ${DM_SOURCE_DATE_EPOCH_FILE}
  COMMENT "Taking the date of the last commit"
  VERBATIM)

# No path of the checkout in the programs (dpkg-buildflags does the same):
# the debug information, and with it the build id, names the sources from
# the top of the tree.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
