# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads). Everything the
# executables need is linked in, so each .exe runs on its own, under Wine as on Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VSM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VSM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VSM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VSM_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VSM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each function and object in a section of its own, so that the link drops what nothing calls:
# most of a static C++ library.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
# winpthread is pulled in by libstdc++; -static makes it a static archive too.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections")

find_program(VSM_WINE NAMES wine wine64)
if(VSM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VSM_WINE})
endif()
