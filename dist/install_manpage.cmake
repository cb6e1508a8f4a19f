# Run by cmake --install and cpack: the manual page names the files where
# this installation puts them, so it is made for the prefix installed to.
# The caller sets MOLVANE_MAN_IN, MOLVANE_MAN_WORK, MOLVANE_MANDIR,
# MOLVANE_DATADIR, MOLVANE_LIBEXECDIR, MOLVANE_GZIP, the page's fields and
# MOLVANE_SETTINGS_VALUES, the settings' bounds and defaults that the build
# wrote from the program's constants.
foreach(dir DATADIR LIBEXECDIR)
  if(IS_ABSOLUTE "${MOLVANE_${dir}}")
    set(MOLVANE_FULL_${dir} "${MOLVANE_${dir}}")
  else()
    set(MOLVANE_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${MOLVANE_${dir}}")
  endif()
endforeach()
string(MD5 work "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(work "${MOLVANE_MAN_WORK}/${work}")
include("${MOLVANE_SETTINGS_VALUES}")
configure_file("${MOLVANE_MAN_IN}" "${work}/molvane.6" @ONLY)
# Debian wants it compressed, without a time stamp inside.
execute_process(COMMAND "${MOLVANE_GZIP}" -9nf "${work}/molvane.6" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot compress ${work}/molvane.6")
endif()
file(INSTALL "${work}/molvane.6.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${MOLVANE_MANDIR}/man6")
