# Fails unless every Windows program given (PROGRAMS), as OBJDUMP
# (mingw-w64's) reads it, imports system DLLs alone (no C++ runtime, no
# libgcc or winpthread DLL that an unpacked zip would lack), is hardened
# (relocated anywhere in 64 bits, its data never run) and carries the
# manifest that makes its code page UTF-8.
set(system_dlls "KERNEL32.dll" "msvcrt.dll" "ADVAPI32.dll" "SHELL32.dll" "USER32.dll"
                "bcrypt.dll")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p "${program}" OUTPUT_VARIABLE headers
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${program}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  if(NOT imports)
    message(FATAL_ERROR "objdump lists no DLL for ${program}")
  endif()
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(STRIP "${dll}" dll)
    list(FIND system_dlls "${dll}" known)
    if(known EQUAL -1 AND NOT dll MATCHES "^api-ms-win-")
      message(FATAL_ERROR "${program} imports ${dll}, which is no system DLL")
    endif()
  endforeach()
  foreach(flag HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT)
    if(NOT headers MATCHES "\n[ \t]+${flag}\n")
      message(FATAL_ERROR "${program} is built without ${flag}")
    endif()
  endforeach()
  file(STRINGS "${program}" manifest REGEX "<activeCodePage[^>]*>UTF-8</activeCodePage>")
  if(NOT manifest)
    message(FATAL_ERROR "${program} carries no manifest of the UTF-8 code page")
  endif()
endforeach()
message(STATUS "every program imports system DLLs alone, is hardened and in UTF-8")
