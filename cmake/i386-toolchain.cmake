# SPDX-License-Identifier: LGPL-3.0-or-later
# 32-bit x86 Linux build with Debian's multilib compiler (g++ -m32, or
# clang++ -m32 when CMAKE_CXX_COMPILER says so) against Debian's i386 GMP,
# MPFR, GoogleTest and libedit from /usr/lib/i386-linux-gnu.
#
# The i386 development packages of NTL, FLINT and Arb cannot be installed
# beside the 64-bit ones, so scripts/build-i386 unpacks them into a folder of
# their own; ARQ_I386_DEPS names it (libntl-dev-i386, libflint-dev-i386 and
# libflint-arb-dev-i386, each with the package's usr/include). The libraries
# linked are the runtime files of libntl44:i386, libflint17:i386 and
# libflint-arb2:i386.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

if(NOT ARQ_I386_DEPS AND DEFINED ENV{ARQ_I386_DEPS})
  set(ARQ_I386_DEPS $ENV{ARQ_I386_DEPS})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ARQ_I386_DEPS)

# The unpacked headers are system headers here as on the native build: no
# warnings from inside them. They come before /usr/include, which holds the
# 64-bit FLINT headers (FFT tuning for 64-bit limbs).
set(arq_i386_flags "-m32")
if(ARQ_I386_DEPS)
  foreach(pkg libntl-dev libflint-dev libflint-arb-dev)
    string(APPEND arq_i386_flags " -isystem ${ARQ_I386_DEPS}/${pkg}-i386/usr/include")
  endforeach()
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

if(ARQ_I386_DEPS)
  set(arq_i386_lib /usr/lib/i386-linux-gnu)
  set(NTL_INCLUDE_DIR ${ARQ_I386_DEPS}/libntl-dev-i386/usr/include CACHE PATH "NTL's i386 headers")
  set(NTL_LIBRARY ${arq_i386_lib}/libntl.so.44 CACHE FILEPATH "NTL's i386 library")
  set(FLINT_INCLUDE_DIR ${ARQ_I386_DEPS}/libflint-dev-i386/usr/include CACHE PATH "FLINT's i386 headers")
  set(FLINT_LIBRARY ${arq_i386_lib}/libflint.so.17 CACHE FILEPATH "FLINT's i386 library")
  set(ARB_INCLUDE_DIR ${ARQ_I386_DEPS}/libflint-arb-dev-i386/usr/include CACHE PATH "Arb's i386 headers")
  set(ARB_LIBRARY ${arq_i386_lib}/libflint-arb.so.2 CACHE FILEPATH "Arb's i386 library")
endif()
