# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which gives
# std::thread and std::mutex). The folder of the cross-built dependencies comes as
# QUORVAN_WINDOWS_PREFIX, on the command line or from the environment; the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUORVAN_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${QUORVAN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVAN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVAN_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${QUORVAN_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUORVAN_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT QUORVAN_WINDOWS_PREFIX AND DEFINED ENV{QUORVAN_WINDOWS_PREFIX})
  set(QUORVAN_WINDOWS_PREFIX "$ENV{QUORVAN_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again and need the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVAN_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVAN_MINGW_TRIPLET})
if(QUORVAN_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${QUORVAN_WINDOWS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${QUORVAN_WINDOWS_PREFIX})
endif()
# Programs run here (the host's moc, rcc, node); libraries, headers and packages are Windows ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# pkg-config looks only at the Windows libraries' files.
if(QUORVAN_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${QUORVAN_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
