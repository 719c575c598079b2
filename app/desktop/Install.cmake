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
