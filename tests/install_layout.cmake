# Installs the build folder BUILD into a temporary prefix (cmake --install)
# and runs the installed programs from there: the command-line tool finds the
# collation list in share/pagewright (bin/../share/pagewright), not beside
# itself, and both programs report the project's version VERSION.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(installed bin/pagewright-cli share/man/man1/pagewright-cli.1 share/pagewright/collation.txt
              share/doc/pagewright/README.md)
if(GUI)
  list(APPEND installed bin/pagewright)
endif()
foreach(file ${installed})
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${prefix}/bin/collation.txt)
  message(FATAL_ERROR "the collation list belongs in share/pagewright, not beside the programs")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/base/collation.txt
                        ${prefix}/share/pagewright/collation.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed collation list differs from base/collation.txt")
endif()

set(cli ${prefix}/bin/pagewright-cli)
execute_process(COMMAND ${cli} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "pagewright-cli ${VERSION}\n")
  message(FATAL_ERROR "installed pagewright-cli --version: ${rc} '${out}', expected ${VERSION}")
endif()
if(GUI)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${prefix}/bin/pagewright --version
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "pagewright ${VERSION}\n")
    message(FATAL_ERROR "installed pagewright --version: ${rc} '${out}', expected ${VERSION}")
  endif()
endif()

execute_process(COMMAND ${DEMO} ${WORK}/demo.mdf RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "demo writer failed: ${rc}")
endif()
# The demo database's collation id, 872468488, is SQL_Latin1_General_CP1_CI_AS
# (code page 1252) in the shipped list.
execute_process(COMMAND ${cli} info ${WORK}/demo.mdf RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nCollation: +872468488 SQL_Latin1_General_CP1_CI_AS \\(code page 1252\\)\n")
  message(FATAL_ERROR "installed info: ${rc} ${out}")
endif()
# An edited line of the installed list overrides the compiled table: the
# name and the code page the database's text is decoded with come from it.
file(APPEND ${prefix}/share/pagewright/collation.txt "Installed_Layout_CI_AS\t872468488\t1251\n")
execute_process(COMMAND ${cli} info ${WORK}/demo.mdf RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nCollation: +872468488 Installed_Layout_CI_AS \\(code page 1251\\)\n")
  message(FATAL_ERROR "the installed list was not read from share/pagewright: ${rc} ${out}")
endif()
file(REMOVE_RECURSE ${WORK})
