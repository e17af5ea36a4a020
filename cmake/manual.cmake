# A manual page made ready to ship, run by the build (cmake -P) once its generator has written
# it: MODE=gzip, FROM compressed to TO as Debian wants it (gzip -9n: the best compression and no
# name or time in the header); MODE=text, FROM rendered by GROFF as plain ASCII text with CR LF
# line ends into TO, for the Windows zip. For the text: groff's own line filling and no
# hyphenation, the same bytes from every build with one groff; a sign the ASCII device has no
# glyph for is a warning, which fails the build (TMAC, pkg/ascii.tmac, spells such signs out);
# RELEASED is the day the page shows, as seconds since 1970.
if(MODE STREQUAL "gzip")
  execute_process(COMMAND gzip -9nc INPUT_FILE ${FROM} OUTPUT_FILE ${TO} RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE ${TO})
    message(FATAL_ERROR "gzip ${FROM} failed")
  endif()
elseif(MODE STREQUAL "text")
  # (groff reads the date from SOURCE_DATE_EPOCH when it is set, and fails when it is empty.)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${RELEASED}
                          ${GROFF} -man -Tascii -P-cbou -rHY=0 -ww ${TMAC} ${FROM}
                  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE failed)
  if(failed OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff could not render ${FROM} as text (add a missing sign to "
                        "pkg/ascii.tmac):\n${warnings}")
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${TO} "${text}")
else()
  message(FATAL_ERROR "cmake/manual.cmake: MODE is gzip or text")
endif()
