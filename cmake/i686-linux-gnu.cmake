# SPDX-FileCopyrightText: 2026 the quorbel authors
# SPDX-License-Identifier: MIT
# Cross build for 32-bit x86 with Debian's i686 cross compiler; binaries run
# under qemu-user. `long` and a plain `off_t` are 32 bits there, so the suite
# shows that every file position is 64-bit. GoogleTest is built from Debian's
# googletest source package (QUORBEL_GTEST_SOURCE_DIR).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The cross libraries come first: without the search path, the loader takes
# the host's /etc/ld.so.cache and may pick libc6-i386's /lib32 copies, under
# which a fork hangs in qemu-user.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu -E LD_LIBRARY_PATH=/usr/i686-linux-gnu/lib)
set(QUORBEL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")
