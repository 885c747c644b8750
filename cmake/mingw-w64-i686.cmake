# Cross-build for 32-bit Windows with Debian's mingw-w64 (make windows builds it too).
set(ZEFRA_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
