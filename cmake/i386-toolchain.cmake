# 32-bit x86 Linux build with Debian's multilib compiler (g++ -m32, or
# clang++ -m32 when CMAKE_CXX_COMPILER says so) against Debian's i386 GMP,
# GoogleTest and libedit from /usr/lib/i386-linux-gnu.
#
# NTL's i386 development package cannot be installed beside the 64-bit one,
# so its files are unpacked into the build tree; ARQ_I386_NTL_ROOT names that
# tree (its usr/include holds NTL's i386 headers). The library linked is the
# runtime file of libntl44:i386.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

if(NOT ARQ_I386_NTL_ROOT AND DEFINED ENV{ARQ_I386_NTL_ROOT})
  set(ARQ_I386_NTL_ROOT $ENV{ARQ_I386_NTL_ROOT})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ARQ_I386_NTL_ROOT)

# NTL's headers are system headers here as on the native build: no warnings
# from inside them.
set(arq_i386_flags "-m32")
if(ARQ_I386_NTL_ROOT)
  string(APPEND arq_i386_flags " -isystem ${ARQ_I386_NTL_ROOT}/usr/include")
endif()
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_INIT "${arq_i386_flags}")
endforeach()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-m32")
endforeach()

# Libraries and package files of the i386 multiarch folders only: the 64-bit
# ones are never picked up.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

if(ARQ_I386_NTL_ROOT)
  set(NTL_INCLUDE_DIR ${ARQ_I386_NTL_ROOT}/usr/include CACHE PATH "NTL's i386 headers")
  set(NTL_LIBRARY /usr/lib/i386-linux-gnu/libntl.so.44 CACHE FILEPATH "NTL's i386 library")
endif()
