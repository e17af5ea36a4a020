# Read by cpack as it makes each package (CPACK_PROJECT_CONFIG_FILE).

# The same bytes from every build of one commit: the files' times in the package are the day
# of the release, unless SOURCE_DATE_EPOCH says otherwise.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TURBOCALC_RELEASED})
endif()

# The source package (only its configuration names installed directories): the files git
# tracks, as they stand in the work tree, copied apart so that nothing else goes in.
if(CPACK_INSTALLED_DIRECTORIES)
  find_program(_git git)
  if(_git AND EXISTS ${CPACK_TURBOCALC_SOURCE_DIR}/.git)
    execute_process(COMMAND ${_git} -c core.quotePath=false ls-files WORKING_DIRECTORY ${CPACK_TURBOCALC_SOURCE_DIR}
                    OUTPUT_VARIABLE _files OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _failed)
    if(_failed)
      message(FATAL_ERROR "git ls-files failed in ${CPACK_TURBOCALC_SOURCE_DIR}")
    endif()
    file(REMOVE_RECURSE ${CPACK_TURBOCALC_STAGE})
    string(REPLACE ";" "\\;" _files "${_files}")
    string(REPLACE "\n" ";" _files "${_files}")
    foreach(_file IN LISTS _files)
      get_filename_component(_dir "${_file}" DIRECTORY)
      # (A tracked file deleted in the work tree is left out, as is a submodule.)
      if(NOT _file STREQUAL "" AND EXISTS "${CPACK_TURBOCALC_SOURCE_DIR}/${_file}"
         AND NOT IS_DIRECTORY "${CPACK_TURBOCALC_SOURCE_DIR}/${_file}")
        file(COPY "${CPACK_TURBOCALC_SOURCE_DIR}/${_file}" DESTINATION "${CPACK_TURBOCALC_STAGE}/${_dir}")
      endif()
    endforeach()
    set(CPACK_INSTALLED_DIRECTORIES "${CPACK_TURBOCALC_STAGE};/")
    set(CPACK_IGNORE_FILES "") # they would match the stage's own path, in the build tree
  endif()
endif()
