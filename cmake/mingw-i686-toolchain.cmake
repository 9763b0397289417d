# SPDX-License-Identifier: LGPL-3.0-or-later
# Cross build for 32-bit Windows with Debian's mingw-w64, the Win32 thread model
# (no winpthreads: see docs/windows.md, Imports).
# GMP and NTL come from ARQ_WIN32_PREFIX, the cache that
# scripts/win32/build-deps.sh fills. Everything is linked statically, so the
# DLL and the programs need no compiler DLL at run time.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ARQ_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ARQ_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${ARQ_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${ARQ_MINGW_TRIPLE}-windres)

if(NOT ARQ_WIN32_PREFIX AND DEFINED ENV{ARQ_WIN32_PREFIX})
  set(ARQ_WIN32_PREFIX $ENV{ARQ_WIN32_PREFIX})
endif()
# Seen again by try_compile's nested projects.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ARQ_WIN32_PREFIX)

# NTL's headers are system headers here as on the native build: no warnings
# from inside them.
if(ARQ_WIN32_PREFIX)
  set(CMAKE_CXX_FLAGS_INIT "-isystem ${ARQ_WIN32_PREFIX}/include")
endif()

set(CMAKE_FIND_ROOT_PATH ${ARQ_WIN32_PREFIX} /usr/${ARQ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: no import library of a DLL is picked up by mistake.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(ARQ_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ARQ_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ARQ_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ARQ_STATIC_RUNTIME}")
