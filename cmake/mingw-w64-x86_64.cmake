# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers. The
# -posix variants give std::thread and std::mutex their full implementation.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SKARVEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SKARVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKARVEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SKARVEL_MINGW_TRIPLET}-windres)

# The Windows Qt lives in its own prefix outside the MinGW root; the build
# passes it in, and compile checks see it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SKARVEL_WINDOWS_QT_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${SKARVEL_MINGW_TRIPLET})
if(SKARVEL_WINDOWS_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${SKARVEL_WINDOWS_QT_PREFIX})
endif()

# Programs run on the build machine; libraries, headers and CMake packages
# must be the Windows ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
