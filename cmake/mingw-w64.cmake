# Cross-compiling for 64-bit Windows with Debian's mingw-w64, the posix
# variant: its C++ runtime has the threads (std::jthread,
# std::condition_variable_any) that the win32 variant lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KVARNOL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KVARNOL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KVARNOL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KVARNOL_MINGW_TRIPLET}-windres)

# Libraries and headers for Windows come from the target's own root and
# from the prefixes given in CMAKE_PREFIX_PATH (the built dependencies and
# Qt); programs that run during the build come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${KVARNOL_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
