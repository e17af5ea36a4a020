# Install, the Debian package and the Windows zip. Every file that shows the version takes it
# from project(VERSION), and the day from TURBOCALC_RELEASED.
include(GNUInstallDirs)

set(_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${TURBOCALC_RELEASED})
string(TIMESTAMP TURBOCALC_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TURBOCALC_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP TURBOCALC_YEAR "%Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${_epoch}")

set(CPACK_PACKAGE_NAME turbocalc)
set(CPACK_PACKAGE_VENDOR "turbocalc developers")
set(CPACK_PACKAGE_CONTACT "turbocalc developers <turbocalc@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "air-side calculator for a turbocharged piston engine")
set(CPACK_PACKAGE_DESCRIPTION "An interactive text-console calculator. From eight operating values
of an engine and its turbocharger it reports pressure, temperature, density
and flow at the turbo inlet, turbo outlet and intake manifold, the mass flow,
the compression ratio and a flow corrected to catalog conditions.
turbocalc-sweep runs it over a table of operating points and writes the
figures as CSV, with the operating line as an SVG chart for a compressor map.")

# Text for Windows users has Windows line ends.
function(crlf_copy from to)
  file(READ ${from} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

# gzip -9n: the best compression and no name or time in the header, as Debian wants.
function(gzip_copy from to)
  execute_process(COMMAND gzip -9nc INPUT_FILE ${from} OUTPUT_FILE ${to} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${from} failed")
  endif()
endfunction()

install(TARGETS turbocalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS turbocalc-sweep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  enable_language(RC)
  configure_file(pkg/turbocalc.rc.in turbocalc.rc @ONLY)
  target_sources(turbocalc PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/turbocalc.rc)
  crlf_copy(${CMAKE_CURRENT_SOURCE_DIR}/pkg/README.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
  crlf_copy(${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  set(_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/turbocalc)
  foreach(page turbocalc turbocalc-sweep)
    configure_file(man/${page}.1.in ${page}.1 @ONLY)
    gzip_copy(${CMAKE_CURRENT_BINARY_DIR}/${page}.1 ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
  configure_file(pkg/changelog.in changelog @ONLY)
  gzip_copy(${CMAKE_CURRENT_BINARY_DIR}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${_doc})
  set(CPACK_GENERATOR DEB)
endif()

# cpack -G DEB in a build tree makes the Debian package; a Windows build makes a zip.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gawk | mawk")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
endif()
include(CPack)
