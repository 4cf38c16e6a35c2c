# Writes the man page of a program from its own --help, so that the two never
# differ:
#   cmake -DHELP2MAN=<help2man> -DPROGRAM=<program> -DNAME=<one line>
#         -DVERSION=<version> -DOUTPUT=<page> -P man_page.cmake
#
# The help names the user's registry file: the page names it as
# $HOME/.config/..., not as the home of whoever builds.
cmake_minimum_required(VERSION 3.25)
unset(ENV{XDG_CONFIG_HOME})
unset(ENV{XDG_CONFIG_DIRS})
set(ENV{HOME} "$HOME")
get_filename_component(command ${PROGRAM} NAME)
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1 --name ${NAME}
          --version-string ${VERSION} --output ${OUTPUT}.new ${PROGRAM}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
# The program's own path would stand where help2man names it.
file(READ ${OUTPUT}.new page)
string(REPLACE "${PROGRAM}" "${command}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
file(REMOVE ${OUTPUT}.new)
