# Shared by the mingw-w64 toolchain files: ZEFRA_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ZEFRA_MINGW_TRIPLE})
# The posix thread model: its C++ library has std::thread and std::mutex, which GoogleTest uses.
set(CMAKE_C_COMPILER ${ZEFRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEFRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEFRA_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEFRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One self-contained .exe: no libgcc, libstdc++ or winpthread DLL to ship or to find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Tests and tools run through Wine.
find_program(ZEFRA_WINE NAMES wine wine64)
if(ZEFRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEFRA_WINE})
endif()
