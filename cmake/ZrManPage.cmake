# cmake -DZRHOST=... -DHELP2MAN=... -DOUTPUT=... -P ZrManPage.cmake: zrhost's man page, made by
# help2man from `zrhost --help` and `--version`, with a section for each command holding that
# command's own --help, so the page and the help texts cannot drift apart.
execute_process(COMMAND ${ZRHOST} --help OUTPUT_VARIABLE overview RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zrhost --help failed: ${status}")
endif()
# The commands are the overview's lines "  NAME   description".
string(REGEX MATCHALL "\n  [a-z]+  " lines "${overview}")
set(include "[NAME]\nzrhost \\- the stand-in Zerith host: export scenes, run the gallery, verify exports\n")
foreach(line ${lines})
  string(STRIP "${line}" command)
  execute_process(COMMAND ${ZRHOST} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "zrhost ${command} --help failed: ${status}")
  endif()
  # The help as it stands, in roff: backslashes escaped, no line read as a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(TOUPPER "${command}" section)
  string(APPEND include "\n[COMMAND ${section}]\n.nf\n${help}.fi\n")
endforeach()
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${OUTPUT}.include "${include}")
execute_process(COMMAND ${HELP2MAN} --no-info --no-discard-stderr --include=${OUTPUT}.include
                        --output=${OUTPUT} ${ZRHOST}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
