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
set(CMAKE_FIND_ROOT_PATH ${ZENTAVO_AARCH64_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and the test discovery start the programs through qemu, which finds
# the ARM loader and libraries under the root given with -L.
find_program(ZENTAVO_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(ZENTAVO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZENTAVO_QEMU_AARCH64} -L ${ZENTAVO_AARCH64_ROOT})
endif()
