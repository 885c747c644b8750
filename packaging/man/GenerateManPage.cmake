# Writes one manual page from a program's own --help and --version (help2man) and the
# hand-written part beside this file, so that the page says what the program does.
#   cmake -DHELP2MAN=... -DPROGRAM=... -DPAGE=zefra-cli -DSUMMARY=... -DHELP_OPTION=--help
#         -DVERSION=2.15.0 -DOUTPUT=.../zefra-cli.1 -P GenerateManPage.cmake
foreach(var HELP2MAN PROGRAM PAGE SUMMARY HELP_OPTION VERSION OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "GenerateManPage.cmake needs -D${var}=...")
  endif()
endforeach()

# help2man dates the page from SOURCE_DATE_EPOCH; the date is taken out below, so that the
# same program gives the same bytes.
set(ENV{SOURCE_DATE_EPOCH} 0)
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
          --name=${SUMMARY} --source=Zefra\ ${VERSION} --manual=User\ Commands
          --help-option=${HELP_OPTION} --version-option=--version
          --include=${CMAKE_CURRENT_LIST_DIR}/${PAGE}.h2m
          ${PROGRAM}
  OUTPUT_VARIABLE page
  ERROR_VARIABLE problem
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not write the page of ${PROGRAM}: ${problem}")
endif()
string(REGEX REPLACE "\n\\.TH ([^ ]+) \"1\" \"[^\"]*\"" "\n.TH \\1 \"1\" \"\"" page "${page}")
file(WRITE ${OUTPUT} "${page}")
