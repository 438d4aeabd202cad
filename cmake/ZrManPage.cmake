# cmake -DZRHOST=... -DHELP2MAN=... -DINCLUDE=... -DOUTPUT=... -P ZrManPage.cmake: zrhost's man
# page, made by help2man from zrhost's help texts, so that the page and the help texts cannot
# drift apart: the overview's usage is the SYNOPSIS and the rest of it the DESCRIPTION, each
# command's own --help is a section of its own, and their "Exit status:" paragraphs make EXIT
# STATUS. INCLUDE, a help2man include file, adds what no help text says (ENVIRONMENT, FILES,
# EXAMPLES).

# Runs zrhost with the arguments; its output in the variable named by out.
function(zrhost_output out)
  execute_process(COMMAND ${ZRHOST} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "zrhost ${ARGN} failed: ${status}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff shows it: backslashes and minus signs escaped, no line read as a request.
# (A "^" in string(REGEX REPLACE) matches wherever the last match ended, so every line is found
# by the newline before it.)
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "\n${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

zrhost_output(overview --help)
# The usage block is the overview's first paragraph; each of its lines begins with "usage: " or
# with as many blanks.
string(FIND "${overview}" "\n\n" usageEnd)
string(SUBSTRING "${overview}" 0 ${usageEnd} usage)
math(EXPR detailsStart "${usageEnd} + 2")
string(SUBSTRING "${overview}" ${detailsStart} -1 details)
string(REGEX REPLACE "\n(usage: |       )" "\n" usage "\n${usage}")
string(SUBSTRING "${usage}" 1 -1 usage)
roff_text(usage "${usage}")
roff_text(details "${details}")
set(include "[NAME]\nzrhost \\- the stand-in Zerith host: export scenes, run the gallery, verify exports\n")
string(APPEND include "\n[SYNOPSIS]\n.nf\n${usage}\n.fi\n")
string(APPEND include "\n[=DESCRIPTION]\n.nf\n${details}.fi\n")

# The commands are the overview's lines "  NAME   description".
string(REGEX MATCHALL "\n  [a-z]+  " lines "${overview}")
set(exitStatus "\n[EXIT STATUS]\n")
foreach(line ${lines})
  string(STRIP "${line}" command)
  zrhost_output(help ${command} --help)
  # The paragraph that tells the command's exit status, as one line of filled text.
  if(NOT help MATCHES "\nExit status: ([^\n]+(\n[^\n]+)*)")
    message(FATAL_ERROR "zrhost ${command} --help tells no exit status")
  endif()
  string(REPLACE "\n" " " status "${CMAKE_MATCH_1}")
  roff_text(status "${status}")
  string(APPEND exitStatus ".TP\n.B ${command}\n${status}\n")
  roff_text(help "${help}")
  string(TOUPPER "${command}" section)
  string(APPEND include "\n[COMMAND ${section}]\n.nf\n${help}.fi\n")
endforeach()
string(APPEND include "${exitStatus}")
# What comes before the include file's first section says what the file is.
file(READ ${INCLUDE} fixed)
string(FIND "${fixed}" "\n[" firstSection)
string(SUBSTRING "${fixed}" ${firstSection} -1 fixed)
string(APPEND include "${fixed}")

get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${OUTPUT}.include "${include}")
execute_process(COMMAND ${HELP2MAN} --no-info --no-discard-stderr --include=${OUTPUT}.include
                        --output=${OUTPUT} ${ZRHOST}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
