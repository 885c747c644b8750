# The Debian package: `cmake --build build --target package` writes
# build/zefra_VERSION_ARCH.deb with everything the install() rules of the tree install.

# Manual pages, gzipped as Debian keeps them.
find_program(ZEFRA_GZIP gzip REQUIRED)
set(ZEFRA_MAN_PAGES zefra zefra-cli zefra-modem-sim)
set(ZEFRA_VERSION ${PROJECT_VERSION})
set(zefra_man_outputs)
foreach(page ${ZEFRA_MAN_PAGES})
  set(source ${CMAKE_CURRENT_LIST_DIR}/man/${page}.1)
  set(filled ${CMAKE_BINARY_DIR}/man/${page}.1)
  configure_file(${source} ${filled} @ONLY)
  # -n: no name or time stamp inside, so the same page gives the same bytes.
  add_custom_command(OUTPUT ${filled}.gz
                     COMMAND ${ZEFRA_GZIP} -9 -n -c ${filled} > ${filled}.gz
                     DEPENDS ${filled} VERBATIM)
  list(APPEND zefra_man_outputs ${filled}.gz)
endforeach()
add_custom_target(zefra_man_pages ALL DEPENDS ${zefra_man_outputs})
install(FILES ${zefra_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zefra)
set(CPACK_PACKAGE_VENDOR Korvo)
# Debian wants a maintainer with a mail address; whoever publishes the package sets theirs.
set(ZEFRA_PACKAGE_MAINTAINER "Zefra developers <zefra@localhost>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ZEFRA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware upgrades of Korvo dial-up modems")
# The summary above becomes the first line; CPack indents this body.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zefra prepares and runs firmware upgrades of Korvo dial-up modems (Tessin, Veloma, PC Card \
Veloma, the Calvent rack and Pramond 56k) over serial ports: the window program zefra (the \
builder of settings files and upgrade executables), the command-line front end zefra-cli and \
the modem simulator zefra-modem-sim.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# zefra_VERSION_ARCH.deb, the Debian file name.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The shared-library dependencies (the Qt 6 runtime, the C++ runtime) as dpkg-shlibdeps finds
# them in the installed programs, with the versions this build needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackChecks.cmake)
# The programs without symbols or debug information, whatever the build type: an upgrade
# executable carries the builder program as its program part.
set(CPACK_STRIP_FILES ON)
include(CPack)
