# zefra_version_resource(TARGET DESCRIPTION): gives a Windows program the version resource
# (file and product version from the project's version, company, product, the description)
# from src/win32/VersionInfo.rc.in.
function(zefra_version_resource target description)
  set(ZEFRA_RC_NAME ${target})
  set(ZEFRA_RC_FILE ${target}.exe)
  set(ZEFRA_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/win32/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
