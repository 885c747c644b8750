# The Windows cross-build has no Debian packages of its own for the header-only libraries and
# GoogleTest. The host's headers of CLI11 and nlohmann-json serve as they are, but only their
# own folders may be on the include path (the host's C library headers would replace
# mingw-w64's); GoogleTest is built from the source that libgtest-dev ships.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder nlohmann CLI)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run make deps")
  endif()
  file(MAKE_DIRECTORY ${host_headers})
  file(CREATE_LINK /usr/include/${folder} ${host_headers}/${folder} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${host_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_headers})
set(nlohmann_json_FOUND TRUE)
set(CLI11_FOUND TRUE)

if(ZEFRA_BUILD_TESTS)
  set(ZEFRA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, for the cross-build")
  if(NOT EXISTS ${ZEFRA_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "${ZEFRA_GTEST_SOURCE} is missing: run make deps (libgtest-dev)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZEFRA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its sources are not ours: our warning flags stay off them. (It names its own
  # GTest::gtest and GTest::gtest_main.)
  foreach(t gtest gtest_main)
    set_target_properties(${t} PROPERTIES COMPILE_OPTIONS "")
  endforeach()
  set(GTest_FOUND TRUE)
endif()
