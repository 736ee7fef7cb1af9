# Every program of the project is built hardened, with the flags that
# dpkg-buildflags gives a Debian package (hardening=+all): checked libc
# calls, stack protector, a position-independent executable, relocations
# made read-only and bound at start-up. The sanitizer and fuzz presets turn
# it off: AddressSanitizer checks the calls that _FORTIFY_SOURCE replaces,
# and sees less through the replacements.
option(DM_HARDENING "Build hardened programs, as Debian's packages are" ON)
if(DM_HARDENING)
  # _FORTIFY_SOURCE works in optimised builds only (glibc warns otherwise);
  # another level that the compiler may set by itself is replaced.
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>")
  add_compile_options(-fstack-protector-strong)
  if(WIN32)
    # The PE equivalents: relocated at a random address anywhere in the 64-bit
    # space, data never executed. mingw-w64 has the stack protector and the
    # checked calls in libssp, last on every link line.
    add_link_options(LINKER:--dynamicbase,--nxcompat,--high-entropy-va)
    string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -lssp")
  else()
    # -fPIE and not -fPIC for the static libraries too: they are only ever
    # linked into the programs, and -fPIC would keep calls within them from
    # being inlined.
    add_compile_options(-fPIE)
    # A position-independent executable: -pie for the programs alone, as a
    # shared library (the tests' preloaded one) is no executable.
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>")
  endif()
  # Apple's linker knows no -z, nor does the PE one; Apple's programs are
  # position-independent and bound at start-up by default.
  if(NOT APPLE AND NOT WIN32)
    add_link_options(LINKER:-z,relro,-z,now)
  endif()
endif()

