# Read by cpack before it packs: a package without its dependencies would install and then
# fail to start, so the tool that finds them is required.
find_program(ZEFRA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT ZEFRA_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps is missing: it finds the package's dependencies "
                      "(apt-get install dpkg-dev, or make deps)")
endif()
