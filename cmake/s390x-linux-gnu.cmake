# SPDX-FileCopyrightText: 2026 the quorbel authors
# SPDX-License-Identifier: MIT
# Cross build for s390x, a big-endian Linux target, with Debian's cross
# compiler; binaries run under qemu-user. GoogleTest is built from Debian's
# googletest source package (QUORBEL_GTEST_SOURCE_DIR).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
set(QUORBEL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")
