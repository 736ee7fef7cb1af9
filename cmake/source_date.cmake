# For the scripts that date what they make (the manual pages, the changelog,
# the package): SOURCE_DATE_EPOCH set to the date of the source that the
# build took, which reproducible.cmake writes to epoch_file.
function(dm_take_source_date epoch_file)
  file(READ "${epoch_file}" epoch)
  string(STRIP "${epoch}" epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endfunction()
