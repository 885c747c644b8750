# The Debian package: `cmake --build build --target package` writes
# build/zefra_VERSION_ARCH.deb with everything the install() rules of the tree install.

# Manual pages: written at build time from each program's own help (help2man) and a short
# hand-written part (man/PAGE.h2m), so that they cannot drift from the programs; gzipped as
# Debian keeps them. A cross build cannot run its programs and installs none.
if(NOT CMAKE_CROSSCOMPILING)
  find_program(ZEFRA_HELP2MAN help2man)
  if(NOT ZEFRA_HELP2MAN)
    message(FATAL_ERROR "help2man is missing: it writes the manual pages from the programs' "
                        "help (apt-get install help2man, or make deps)")
  endif()
  find_program(ZEFRA_GZIP gzip REQUIRED)
  # Page, program target, the option that prints the whole help, the one-line summary.
  set(zefra_man_pages
      "zefra-cli|zefra-cli|--help-all|Korvo modem firmware upgrades from the command line"
      "zefra-modem-sim|zefra-modem-sim|--help|simulated Korvo modems on pseudo-terminals")
  if(ZEFRA_BUILD_GUI)
    list(APPEND zefra_man_pages
         "zefra|zefra|--help|prepare and run firmware upgrades of Korvo dial-up modems")
  endif()
  set(zefra_man_outputs)
  foreach(entry ${zefra_man_pages})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 page)
    list(GET entry 1 program)
    list(GET entry 2 helpOption)
    list(GET entry 3 summary)
    set(out ${CMAKE_BINARY_DIR}/man/${page}.1)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${ZEFRA_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${program}>
              -DPAGE=${page} -DSUMMARY=${summary} -DHELP_OPTION=${helpOption}
              -DVERSION=${PROJECT_VERSION} -DOUTPUT=${out}
              -P ${CMAKE_CURRENT_LIST_DIR}/man/GenerateManPage.cmake
      DEPENDS ${program} ${CMAKE_CURRENT_LIST_DIR}/man/${page}.h2m
              ${CMAKE_CURRENT_LIST_DIR}/man/GenerateManPage.cmake
      COMMENT "Manual page ${page}(1)" VERBATIM)
    # -n: no name or time stamp inside, so the same page gives the same bytes.
    add_custom_command(OUTPUT ${out}.gz
                       COMMAND ${ZEFRA_GZIP} -9 -n -c ${out} > ${out}.gz
                       DEPENDS ${out} VERBATIM)
    list(APPEND zefra_man_outputs ${out}.gz)
  endforeach()
  add_custom_target(zefra_man_pages ALL DEPENDS ${zefra_man_outputs})
  install(FILES ${zefra_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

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
