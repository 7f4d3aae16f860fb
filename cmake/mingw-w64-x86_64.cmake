# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (POSIX-threads
# compilers, so that std::thread and std::mutex are available).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MWP_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MWP_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MWP_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MWP_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MWP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under Wine: tests, and the discovery of test names.
find_program(MWP_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MWP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MWP_WINE})
endif()
