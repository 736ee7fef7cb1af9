# Windows programs built on Debian with mingw-w64 (the posix thread model,
# which std::thread and std::mutex need): cmake --preset windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(dm_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${dm_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${dm_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${dm_triple}-windres)

# Libraries and headers come from the mingw-w64 tree only; the header-only
# packages of the build machine are offered through packages/ (see there),
# never the whole of /usr/include, whose C headers are glibc's.
set(CMAKE_FIND_ROOT_PATH /usr/${dm_triple} ${CMAKE_CURRENT_LIST_DIR}/packages)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and winpthread linked in: the programs import
# system DLLs only, so they run from an unpacked zip.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
