# The warnings every target of the project is built with; targets link
# dm_warnings PRIVATE, so they do not reach code outside the project.
add_library(dm_warnings INTERFACE)
target_compile_options(dm_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wsign-conversion -Wcast-qual -Wformat=2 -Wundef)
if(DM_WARNINGS_AS_ERRORS)
  target_compile_options(dm_warnings INTERFACE -Werror)
endif()
