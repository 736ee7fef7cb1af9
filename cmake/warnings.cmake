# The warnings every target of the project is built with; targets link
# dm_warnings PRIVATE, so they do not reach code outside the project.
add_library(dm_warnings INTERFACE)
target_compile_options(dm_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wsign-conversion -Wcast-qual -Wformat=2 -Wundef)
if(DM_WARNINGS_AS_ERRORS)
  target_compile_options(dm_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O3 (Release) takes a chain of + on std::string for copies that
# may overlap and warns (-Wrestrict, a known fault of that compiler, fixed in
# GCC 13); the warning says nothing of this code. Only there: clang-tidy,
# which reads the same flags in the dev build, knows no such option.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(dm_warnings INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
endif()
