# What `cmake --install` puts in place: the programs, the user manual, the
# desktop entry, the document type ".ztv" and the icons.
include(GNUInstallDirs)

set(ZENTAVO_DESKTOP_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZENTAVO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zentavo)

install(TARGETS zentavo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The renderer's folder is read after this one: install it once the whole
# project is known.
function(zentavo_install_render)
  if(TARGET zentavo-render)
    install(TARGETS zentavo-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zentavo_install_render)

# The manual lies in Help/ of the folder the program starts in; the desktop
# entry starts it in the installed data folder, where the manual is.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Help DESTINATION ${ZENTAVO_DATA_DIR})

# The entry names the installed program and data folder, so it is written
# when installing, for the prefix given then (cmake --install --prefix).
set(ZENTAVO_DESKTOP_OUT ${CMAKE_CURRENT_BINARY_DIR}/install/zentavo.desktop)
install(CODE "
  set(ZENTAVO_DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zentavo\")
  set(ZENTAVO_DESKTOP_PATH \"\${CMAKE_INSTALL_PREFIX}/${ZENTAVO_DATA_DIR}\")
  configure_file(\"${ZENTAVO_DESKTOP_DIR}/zentavo.desktop.in\" \"${ZENTAVO_DESKTOP_OUT}\" @ONLY)
")
install(FILES ${ZENTAVO_DESKTOP_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZENTAVO_DESKTOP_DIR}/zentavo-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME zentavo.xml)

foreach(size 16 24 32 48 64 128 256)
  install(FILES ${ZENTAVO_DESKTOP_DIR}/icons/${size}/zentavo.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  install(FILES ${ZENTAVO_DESKTOP_DIR}/icons/${size}/application-x-zentavo-document.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes)
endforeach()

# Refresh the desktop's caches when installing onto this machine (not into
# a staging folder); a missing tool only means the desktop learns of the
# new type at its next refresh.
set(ZENTAVO_DATADIR ${CMAKE_INSTALL_DATADIR})
string(CONFIGURE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(ZENTAVO_UPDATE_MIME update-mime-database)
    if(ZENTAVO_UPDATE_MIME)
      execute_process(COMMAND ${ZENTAVO_UPDATE_MIME} "${CMAKE_INSTALL_PREFIX}/@ZENTAVO_DATADIR@/mime"
        RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
    endif()
    find_program(ZENTAVO_UPDATE_DESKTOP update-desktop-database)
    if(ZENTAVO_UPDATE_DESKTOP)
      execute_process(COMMAND ${ZENTAVO_UPDATE_DESKTOP} "${CMAKE_INSTALL_PREFIX}/@ZENTAVO_DATADIR@/applications"
        RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
    endif()
  endif()
]] ZENTAVO_REFRESH_CACHES @ONLY)
install(CODE "${ZENTAVO_REFRESH_CACHES}")

# Draws the icons above and the manual's pictures; run by hand when the
# artwork changes:  zentavo-artwork app/desktop/icons Help
add_executable(zentavo-artwork EXCLUDE_FROM_ALL ${ZENTAVO_DESKTOP_DIR}/MakeArtwork.cpp)
zentavo_warnings(zentavo-artwork)
target_link_libraries(zentavo-artwork PRIVATE zentavo_app Qt6::Test)

# The release: its version is the project's, its date and its maintainer
# are those of the newest changelog entry, which must name that version.
file(READ ${ZENTAVO_DESKTOP_DIR}/changelog ZENTAVO_CHANGELOG)
if(NOT ZENTAVO_CHANGELOG MATCHES "^zentavo \\(([^)]+)\\)")
  message(FATAL_ERROR "app/desktop/changelog does not start with an entry \"zentavo (VERSION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest entry of app/desktop/changelog is ${CMAKE_MATCH_1}, "
    "the project's version ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()
if(NOT ZENTAVO_CHANGELOG MATCHES
   "\n -- ([^\n<]*<[^\n>]+>)  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "The newest entry of app/desktop/changelog has no \" -- NAME <ADDRESS>  DATE\" line")
endif()
set(ZENTAVO_MAINTAINER "${CMAKE_MATCH_1}")
set(ZENTAVO_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND ZENTAVO_MONTHS "${CMAKE_MATCH_3}" ZENTAVO_MONTH)
if(ZENTAVO_MONTH LESS 0)
  message(FATAL_ERROR "app/desktop/changelog: no month \"${CMAKE_MATCH_3}\"")
endif()
math(EXPR ZENTAVO_MONTH "${ZENTAVO_MONTH} + 1")
math(EXPR ZENTAVO_DAY "${CMAKE_MATCH_2}")
foreach(part ZENTAVO_MONTH ZENTAVO_DAY)
  if(${part} LESS 10)
    set(${part} "0${${part}}")
  endif()
endforeach()
set(ZENTAVO_RELEASE_DATE "${CMAKE_MATCH_4}-${ZENTAVO_MONTH}-${ZENTAVO_DAY}")
set(ZENTAVO_VERSION ${PROJECT_VERSION})

# AppStream's description of the program, under the desktop entry's id.
set(ZENTAVO_METAINFO_OUT ${CMAKE_CURRENT_BINARY_DIR}/zentavo.metainfo.xml)
configure_file(${ZENTAVO_DESKTOP_DIR}/zentavo.metainfo.xml.in ${ZENTAVO_METAINFO_OUT} @ONLY)
install(FILES ${ZENTAVO_METAINFO_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The licence and the changes, where Debian keeps them.
find_program(ZENTAVO_GZIP gzip REQUIRED)
find_program(ZENTAVO_AWK NAMES mawk awk REQUIRED)
set(ZENTAVO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zentavo)
set(ZENTAVO_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${ZENTAVO_CHANGELOG_GZ}
  COMMAND ${ZENTAVO_GZIP} -9nc ${ZENTAVO_DESKTOP_DIR}/changelog > ${ZENTAVO_CHANGELOG_GZ}
  DEPENDS ${ZENTAVO_DESKTOP_DIR}/changelog
  VERBATIM)
add_custom_target(zentavo-changelog ALL DEPENDS ${ZENTAVO_CHANGELOG_GZ})
install(FILES ${ZENTAVO_DESKTOP_DIR}/copyright ${ZENTAVO_CHANGELOG_GZ} DESTINATION ${ZENTAVO_DOC_DIR})

# The manual pages and the completion are written from the programs' own
# --help at install time, so that the pages name the prefix installed to.
set(ZENTAVO_PAGES_OUT ${CMAKE_CURRENT_BINARY_DIR}/install/pages)
install(CODE "
  set(ZENTAVO_DESKTOP_DIR \"${ZENTAVO_DESKTOP_DIR}\")
  set(ZENTAVO_PAGES_OUT \"${ZENTAVO_PAGES_OUT}\")
  set(ZENTAVO_PROGRAMS \"zentavo=$<TARGET_FILE:zentavo>;zentavo-render=$<TARGET_FILE:zentavo-render>\")
  set(ZENTAVO_VERSION \"${ZENTAVO_VERSION}\")
  set(ZENTAVO_RELEASE_DATE \"${ZENTAVO_RELEASE_DATE}\")
  set(ZENTAVO_DATA_PATH \"\${CMAKE_INSTALL_PREFIX}/${ZENTAVO_DATA_DIR}\")
  set(ZENTAVO_AWK \"${ZENTAVO_AWK}\")
  set(ZENTAVO_GZIP \"${ZENTAVO_GZIP}\")
  include(\"${ZENTAVO_DESKTOP_DIR}/WritePages.cmake\")
")
install(FILES ${ZENTAVO_PAGES_OUT}/zentavo.1.gz ${ZENTAVO_PAGES_OUT}/zentavo-render.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZENTAVO_PAGES_OUT}/zentavo-render.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zentavo-render)

# What scripts/package.sh makes the package's control file from; it fills
# in the architecture, the size and the libraries the programs need.
configure_file(${ZENTAVO_DESKTOP_DIR}/control.in ${PROJECT_BINARY_DIR}/package/control @ONLY)
