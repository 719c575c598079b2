# Run by `cmake --install`: writes the manual pages and the bash completion
# from the built programs' own --help, for the prefix installed to (the
# pages name the data folder). Expects:
#   ZENTAVO_DESKTOP_DIR  the templates' folder
#   ZENTAVO_PAGES_OUT    where the written files go
#   ZENTAVO_PROGRAMS     zentavo=PATH;zentavo-render=PATH
#   ZENTAVO_VERSION, ZENTAVO_RELEASE_DATE, ZENTAVO_DATA_PATH, ZENTAVO_AWK, ZENTAVO_GZIP
file(MAKE_DIRECTORY "${ZENTAVO_PAGES_OUT}")

function(zentavo_run what)
  execute_process(${ARGN} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Writing ${what} failed (${status}): ${errors}")
  endif()
endfunction()

foreach(entry IN LISTS ZENTAVO_PROGRAMS)
  string(REGEX REPLACE "=.*" "" name "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" program "${entry}")
  set(help "${ZENTAVO_PAGES_OUT}/${name}.help")
  # The window program prints its help before it needs a display.
  zentavo_run("the help of ${name}"
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${program}" --help
    OUTPUT_FILE "${help}")

  set(page "${ZENTAVO_PAGES_OUT}/${name}.1")
  zentavo_run("${name}.1"
    COMMAND "${ZENTAVO_AWK}" -v mode=man -v "version=${ZENTAVO_VERSION}" -v "date=${ZENTAVO_RELEASE_DATE}"
      -v "datadir=${ZENTAVO_DATA_PATH}" -f "${ZENTAVO_DESKTOP_DIR}/FromHelp.awk"
      "${ZENTAVO_DESKTOP_DIR}/${name}.1.in" "${help}"
    OUTPUT_FILE "${page}")
  # Without a name or a time stamp, so the same sources give the same bytes.
  zentavo_run("${name}.1.gz" COMMAND "${ZENTAVO_GZIP}" -9nf "${page}")

  if(EXISTS "${ZENTAVO_DESKTOP_DIR}/${name}.bash.in")
    zentavo_run("the completion of ${name}"
      COMMAND "${ZENTAVO_AWK}" -v mode=bash -f "${ZENTAVO_DESKTOP_DIR}/FromHelp.awk"
        "${ZENTAVO_DESKTOP_DIR}/${name}.bash.in" "${help}"
      OUTPUT_FILE "${ZENTAVO_PAGES_OUT}/${name}.bash")
  endif()
endforeach()
