# Cross-compiles the core folders for 64-bit Windows with Debian's MinGW-w64
# (the POSIX-threads flavour, for std::thread), linked statically so that the
# programs run under Wine without any DLL beside them.
#
#   cmake -G Ninja -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DZENTAVO_BUILD_GUI=OFF -DZENTAVO_BUILD_BENCH=OFF \
#         -DZENTAVO_GTEST_SOURCE_DIR=/usr/src/googletest
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and the test discovery start the programs through Wine, with a
# Wine folder of the build's own and no display: nothing of the user's
# ~/.wine is read or changed, and no window can open. Of Wine's messages
# only its errors: silenced too, a Wine that cannot start a program would
# end it without a word. scripts/wine-run.sh tells such a failure of Wine
# from a failed test and starts the program once more. Debian's wine
# package puts "wine" on the path; wine64 alone keeps its loader here.
find_program(ZENTAVO_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZENTAVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    env -u DISPLAY -u WAYLAND_DISPLAY
        WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all,err+all WINEDLLOVERRIDES=mscoree,mshtml=
        bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${ZENTAVO_WINE})
endif()
