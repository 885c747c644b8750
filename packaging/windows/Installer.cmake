# The Windows installer: `cmake --build BUILD --target windows-installer` writes
# BUILD/zefra-VERSION-setup.exe with makensis (Debian's nsis) from packaging/windows/zefra.nsi,
# in the 64-bit build BUILD/zefra-VERSION-win64-setup.exe. The one to hand out is the 32-bit
# build's, whose programs run on every Windows; the 64-bit one is tested where Wine cannot run
# 32-bit programs.
find_program(ZEFRA_MAKENSIS makensis)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(zefra_installer ${CMAKE_BINARY_DIR}/zefra-${PROJECT_VERSION}-win64-setup.exe)
  set(zefra_installer_target -DWIN64)
else()
  set(zefra_installer ${CMAKE_BINARY_DIR}/zefra-${PROJECT_VERSION}-setup.exe)
  set(zefra_installer_target)
endif()
if(ZEFRA_MAKENSIS)
  set(zefra_nsi ${CMAKE_CURRENT_LIST_DIR}/zefra.nsi)
  add_custom_command(
    OUTPUT ${zefra_installer}
    COMMAND ${ZEFRA_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${zefra_installer_target} -DVERSION=${PROJECT_VERSION}
            -DWINDOW_PROGRAM=$<TARGET_FILE:zefra> -DCLI_PROGRAM=$<TARGET_FILE:zefra-cli>
            -DICON=${PROJECT_SOURCE_DIR}/src/win32/zefra.ico -DOUTFILE=${zefra_installer}
            ${zefra_nsi}
    DEPENDS zefra zefra-cli ${zefra_nsi} ${PROJECT_SOURCE_DIR}/src/win32/zefra.ico
    COMMENT "Windows installer ${zefra_installer}" VERBATIM)
  add_custom_target(windows-installer DEPENDS ${zefra_installer})
else()
  add_custom_target(windows-installer
    COMMAND ${CMAKE_COMMAND} -E echo "makensis is missing: tools/install-deps.sh windows installs it (nsis)"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()
