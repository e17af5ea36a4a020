# Install, the Debian package, the Windows zip and the source package. Every file that shows the
# version takes it from project(VERSION), and the day from TURBOCALC_RELEASED; the newest entry
# of CHANGELOG.md must be that version of that day.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/readme-text.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

set(_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${TURBOCALC_RELEASED})
string(TIMESTAMP TURBOCALC_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TURBOCALC_YEAR "%Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${_epoch}")

set(TURBOCALC_MAIL turbocalc@example.org) # where bugs are reported; the package's maintainer
set(CPACK_PACKAGE_NAME turbocalc)
set(CPACK_PACKAGE_VENDOR "turbocalc developers")
set(CPACK_PACKAGE_CONTACT "turbocalc developers <${TURBOCALC_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "air-side calculator for a turbocharged piston engine")
set(CPACK_PACKAGE_DESCRIPTION "An interactive text-console calculator. From eight operating values
of an engine and its turbocharger it reports pressure, temperature, density
and flow at the turbo inlet, turbo outlet and intake manifold, the mass flow,
the compression ratio and a flow corrected to catalog conditions.
turbocalc-sweep runs it over a table of operating points and writes the
figures as CSV, with the operating line as an SVG chart, placed on a
digitised compressor map when one is given: surge and choke margins,
shaft speed and the map's efficiency at each point.
turbocalc-log turns an engine's datalog of a pull into such a table.")

# The programs this build makes.
set(TURBOCALC_PROGRAMS turbocalc turbocalc-sweep turbocalc-log)
# The README's examples, installed with them (the Debian package's README and turbocalc(1)'s
# FILES name each).
set(TURBOCALC_EXAMPLES docs/pull.csv docs/map.csv docs/log.csv)

# gzip -9n: the best compression and no name or time in the header, as Debian wants.
function(gzip_copy from to)
  execute_process(COMMAND gzip -9nc INPUT_FILE ${from} OUTPUT_FILE ${to} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${from} failed")
  endif()
endfunction()

# Days since 1970-01-01 of a day of the Gregorian calendar from 1970 on.
function(_days_from_civil y m d out)
  string(REGEX REPLACE "^0" "" m "${m}")
  string(REGEX REPLACE "^0" "" d "${d}")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + (153 * ${m} + 2) / 5 + ${d} - 1")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# The Debian changelog from CHANGELOG.md: each "## VERSION (YYYY-MM-DD)" entry a stanza, each
# "- " item a "  * " item; an "## Unreleased" entry at the top is left out.
function(debian_changelog from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(APPEND text "\n")
  set(out "")
  set(newest "")
  set(trailer "")
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" nl)
    string(SUBSTRING "${text}" 0 ${nl} line)
    math(EXPR nl "${nl} + 1")
    string(SUBSTRING "${text}" ${nl} -1 text)
    string(REPLACE "`" "" line "${line}")
    if(line MATCHES "^## ([0-9.]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      set(day ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
      _days_from_civil(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} days)
      math(EXPR seconds "${days} * 86400")
      set(ENV{SOURCE_DATE_EPOCH} ${seconds})
      string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
      set(ENV{SOURCE_DATE_EPOCH} "${_epoch}")
      if(newest STREQUAL "")
        set(newest "${version} (${day})")
        set(newest_seconds ${seconds})
      endif()
      string(APPEND out "${trailer}${CPACK_PACKAGE_NAME} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${CPACK_PACKAGE_CONTACT}  ${date}\n\n")
    elseif(line STREQUAL "## Unreleased" AND newest STREQUAL "")
      # The changes since the last release, at the top: in no package's changelog yet.
    elseif(line MATCHES "^## ")
      message(FATAL_ERROR "${from}: an entry's heading is \"## VERSION (YYYY-MM-DD)\", not \"${line}\"")
    elseif(NOT trailer STREQUAL "" AND line MATCHES "^- (.*)$")
      string(APPEND out "  * ${CMAKE_MATCH_1}\n")
    elseif(NOT trailer STREQUAL "" AND line MATCHES "^  +(.*)$")
      string(APPEND out "    ${CMAKE_MATCH_1}\n")
    endif()
  endwhile()
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  string(APPEND out "${trailer}")
  if(NOT newest STREQUAL "${PROJECT_VERSION} (${TURBOCALC_DATE})"
     OR NOT newest_seconds EQUAL TURBOCALC_RELEASED)
    message(FATAL_ERROR "${from}: the newest entry is \"${newest}\"; it must be the version and day "
                        "of this build, ${PROJECT_VERSION} (${TURBOCALC_DATE})")
  endif()
  file(WRITE ${to} "${out}")
endfunction()

# The manual pages: each template (man/PAGE.1.in) with the version, the day and the like put
# in, then its SYNOPSIS and OPTIONS written by the program's generator (PAGE-manual) from the
# options' definitions, the ones --help shows. The build runs the generators; a cross build
# runs them through CMAKE_CROSSCOMPILING_EMULATOR (wine, which the Windows toolchain file
# names). On POSIX the pages are installed for man; from a clone, man -l build/turbocalc-sweep.1
# reads one before it is installed.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "the manual pages are made by running each program's generator: a cross "
                      "build needs CMAKE_CROSSCOMPILING_EMULATOR (for Windows: install wine)")
endif()
set(TURBOCALC_MANUALS "")
foreach(page IN LISTS TURBOCALC_PROGRAMS)
  configure_file(man/${page}.1.in man/${page}.1.in @ONLY)
  add_custom_command(OUTPUT ${page}.1
                     COMMAND ${page}-manual man/${page}.1.in ${page}.1
                     DEPENDS ${page}-manual ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.in
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                     COMMENT "Making the manual page ${page}.1" VERBATIM)
  list(APPEND TURBOCALC_MANUALS ${CMAKE_CURRENT_BINARY_DIR}/${page}.1)
endforeach()

# The zip's README.txt (pkg/README.txt.in): the programs, files and commands as a Windows user
# has them, with the README's sections on the dialogue's inputs and on the limits, made plain
# and with the programs named as in cmd.exe (so they say what the README says, in every
# release).
set(MARKDOWN_TEXT_PROGRAMS ${TURBOCALC_PROGRAMS})
markdown_sections_text(${PROJECT_SOURCE_DIR}/README.md TURBOCALC_README_ASKS "What it asks")
markdown_sections_text(${PROJECT_SOURCE_DIR}/README.md TURBOCALC_README_LIMITS "Limitations")
unset(MARKDOWN_TEXT_PROGRAMS)
string(LENGTH "turbocalc ${PROJECT_VERSION} for Windows" _length) # the title's
string(REPEAT "=" ${_length} TURBOCALC_README_RULE)
# NEWLINE_STYLE sets the template's line ends; the text put into it brings its own.
string(REPLACE "\n" "\r\n" TURBOCALC_README_ASKS "${TURBOCALC_README_ASKS}")
string(REPLACE "\n" "\r\n" TURBOCALC_README_LIMITS "${TURBOCALC_README_LIMITS}")
configure_file(pkg/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS ${TURBOCALC_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  enable_language(RC)
  foreach(t IN LISTS TURBOCALC_PROGRAMS)
    set(TURBOCALC_PROGRAM ${t})
    configure_file(pkg/turbocalc.rc.in ${t}.rc @ONLY)
    target_sources(${t} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${t}.rc)
  endforeach()
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          DESTINATION .)
  # The README's examples, as it names them, with CR LF line ends as the zip's other text files
  # have (Notepad, and each program, reads them so), and the manual pages as text.
  foreach(example IN LISTS TURBOCALC_EXAMPLES)
    get_filename_component(name ${example} NAME)
    file(READ ${PROJECT_SOURCE_DIR}/${example} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/examples/${name} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${example})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/examples/${name} DESTINATION docs)
  endforeach()
  find_program(TURBOCALC_GROFF groff)
  if(NOT TURBOCALC_GROFF)
    message(FATAL_ERROR "groff renders the manual pages as text for the zip: install it "
                        "(Debian: apt-get install groff-base)")
  endif()
  # Each page as plain ASCII text with CR LF line ends (Notepad reads it, and so does type in
  # a console of any code page): cmake/manual.cmake.
  foreach(page IN LISTS TURBOCALC_PROGRAMS)
    set(_text ${CMAKE_CURRENT_BINARY_DIR}/manual/${page}.txt)
    add_custom_command(OUTPUT ${_text}
                       COMMAND ${CMAKE_COMMAND} -DMODE=text -DFROM=${page}.1 -DTO=${_text}
                               -DGROFF=${TURBOCALC_GROFF} -DRELEASED=${TURBOCALC_RELEASED}
                               -DTMAC=${PROJECT_SOURCE_DIR}/pkg/ascii.tmac
                               -P ${CMAKE_CURRENT_LIST_DIR}/manual.cmake
                       DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}.1 ${PROJECT_SOURCE_DIR}/pkg/ascii.tmac
                               ${CMAKE_CURRENT_LIST_DIR}/manual.cmake
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} VERBATIM)
    list(APPEND TURBOCALC_MANUALS ${_text})
    install(FILES ${_text} DESTINATION manual)
  endforeach()
  set(CPACK_GENERATOR ZIP)
else()
  set(_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/turbocalc)
  foreach(page IN LISTS TURBOCALC_PROGRAMS)
    set(_gz ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
    add_custom_command(OUTPUT ${_gz}
                       COMMAND ${CMAKE_COMMAND} -DMODE=gzip -DFROM=${page}.1 -DTO=${_gz}
                               -P ${CMAKE_CURRENT_LIST_DIR}/manual.cmake
                       DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}.1 ${CMAKE_CURRENT_LIST_DIR}/manual.cmake
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} VERBATIM)
    list(APPEND TURBOCALC_MANUALS ${_gz})
    install(FILES ${_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()

  # The licence as a machine-readable Debian copyright file.
  file(STRINGS LICENSE _lines)
  set(_license "")
  foreach(line IN LISTS _lines)
    if(line STREQUAL "")
      string(APPEND _license " .\n")
    else()
      string(APPEND _license " ${line}\n")
    endif()
  endforeach()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: turbocalc\n\n"
       "Files: *\nCopyright: ${TURBOCALC_YEAR} the turbocalc developers\nLicense: Expat\n"
       "${_license}")
  debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  gzip_copy(${CMAKE_CURRENT_BINARY_DIR}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  gzip_copy(${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_BINARY_DIR}/README.md.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
                ${CMAKE_CURRENT_BINARY_DIR}/README.md.gz
          DESTINATION ${_doc})
  install(FILES ${TURBOCALC_EXAMPLES} DESTINATION ${_doc}/examples)
  # The calculator is a static PIE (CMakeLists.txt): an executable with no dynamic section's
  # needs, which lintian takes for a shared library that names none.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides
       "# A static PIE: it starts without the dynamic loader, and needs no library.\n"
       "turbocalc: shared-library-lacks-prerequisites [usr/bin/turbocalc]\n")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME turbocalc)
  set(CPACK_GENERATOR DEB)
endif()

# The pages are made with everything else (cpack and cmake --install take them from the build).
add_custom_target(manuals ALL DEPENDS ${TURBOCALC_MANUALS})

# cpack -G DEB in a build tree makes the Debian package; a Windows build makes a zip.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
endif()

# cpack --config CPackSourceConfig.cmake: the files git tracks, and nothing of a build, a
# package or a stray file beside them (cmake/cpack-time.cmake gathers them when cpack runs).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME turbocalc-${PROJECT_VERSION})
# Without git (a tree unpacked from a source package): the tree, less what a build leaves and
# the compiled copies Python makes of the test modules that the tests import.
# (CPack writes these into its configuration as they stand, so each backslash is doubled twice.)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "\\\\.deb$" "\\\\.zip$"
                              "\\\\.tar\\\\.[a-z0-9]+$" "/__pycache__/")
set(CPACK_TURBOCALC_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_TURBOCALC_STAGE ${PROJECT_BINARY_DIR}/source-files)
set(CPACK_TURBOCALC_RELEASED ${TURBOCALC_RELEASED})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-time.cmake)
include(CPack)
