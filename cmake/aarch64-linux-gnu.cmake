# Cross-compiles the core folders for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu; their tests run under qemu-aarch64 (qemu-user),
# with Debian's ARM C and C++ libraries (/usr/aarch64-linux-gnu) as the
# programs' root. No x86 intrinsics can build here: the row kernels are the
# portable ones.
#
#   cmake -G Ninja -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DZENTAVO_BUILD_GUI=OFF -DZENTAVO_BUILD_BENCH=OFF \
#         -DZENTAVO_GTEST_SOURCE_DIR=/usr/src/googletest
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(ZENTAVO_AARCH64_ROOT /usr/aarch64-linux-gnu)
# Debian's multiarch packages of the target (libmpfr-dev:arm64 and the GMP
# under it) live in the host's /usr: their libraries in
# /usr/lib/aarch64-linux-gnu, gmp.h in /usr/include/aarch64-linux-gnu and
# mpfr.h, the same for every architecture, in /usr/include (which the cross
# compiler searches last). The host's root as a second root reaches them:
# the searches look into lib/aarch64-linux-gnu and include/aarch64-linux-gnu
# (CMAKE_LIBRARY_ARCHITECTURE), never into the host's x86_64 folders.
set(CMAKE_FIND_ROOT_PATH ${ZENTAVO_AARCH64_ROOT} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and the test discovery start the programs through qemu, which finds
# the ARM loader and libraries under the root given with -L, and where a
# file is not there (the multiarch MPFR and GMP), on the host's own path.
# The loader searches the multiarch folder (/lib/aarch64-linux-gnu) before
# its root's lib, and Debian's libmpfr-dev:arm64 brings libc6:arm64 there:
# the cross loader would take that other build's C library, and a program
# hangs in its first new thread. The root's lib goes first, so loader and
# C library are always one build.
find_program(ZENTAVO_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(ZENTAVO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZENTAVO_QEMU_AARCH64} -L ${ZENTAVO_AARCH64_ROOT}
      -E LD_LIBRARY_PATH=${ZENTAVO_AARCH64_ROOT}/lib)
endif()
