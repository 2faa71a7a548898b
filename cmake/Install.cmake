# SPDX-FileCopyrightText: 2026 the quorbel authors
# SPDX-License-Identifier: MIT
#
# What `cmake --install` puts where, in two components that CPack makes two
# Debian packages of:
# - runtime (package quorbel): the tools, their man pages in English
#   and Japanese, the web page where it was built, and the package's
#   copyright and changelog;
# - development (package libd88-dev): libd88.a, its headers, the CMake
#   package, d88.pc, D88Reader(3) in both languages, copyright and changelog.

set(QUORBEL_MAN_DATE ${QUORBEL_RELEASE_DATE})
set(QUORBEL_PAGES man1/quorbel.1 man1/d88list.1 man1/d88split.1 man3/D88Reader.3)
set(QUORBEL_DOC_FILES "")  # the configured pages and the changelog, to compress
foreach(page ${QUORBEL_PAGES})
    get_filename_component(name ${page} NAME)
    foreach(language "" ja/)
        configure_file(man/${language}${name}.in ${PROJECT_BINARY_DIR}/man/${language}${name} @ONLY)
        list(APPEND QUORBEL_DOC_FILES ${PROJECT_BINARY_DIR}/man/${language}${name})
    endforeach()
endforeach()

# The package's changelog, in the Debian format, made from CHANGELOG.md.
set(QUORBEL_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog)
set(QUORBEL_MAINTAINER "The quorbel developers <maintainers@users.noreply.example>")
add_custom_command(OUTPUT ${QUORBEL_DEBIAN_CHANGELOG}
                   COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                           -DOUTPUT=${QUORBEL_DEBIAN_CHANGELOG} -DPACKAGE=quorbel
                           "-DMAINTAINER=${QUORBEL_MAINTAINER}"
                           -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
                   COMMENT "Writing the Debian changelog" VERBATIM)

# The copyright file in Debian's machine-readable form, with the licence text
# of LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE QUORBEL_LICENSE)
string(REGEX REPLACE "\n+$" "" QUORBEL_LICENSE "${QUORBEL_LICENSE}")
# The licence stanza holds the licence alone: its title and the copyright
# line go.
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" QUORBEL_LICENSE "${QUORBEL_LICENSE}")
string(REPLACE "\n\n" "\n.\n" QUORBEL_LICENSE "${QUORBEL_LICENSE}")
string(REPLACE "\n" "\n " QUORBEL_LICENSE "${QUORBEL_LICENSE}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: quorbel\n"
     "\n"
     "Files: *\n"
     "Copyright: 2026 the quorbel authors\n"
     "License: Expat\n"
     "\n"
     "License: Expat\n"
     " ${QUORBEL_LICENSE}\n")

# Debian installs man pages and changelogs compressed with gzip -9n; so does
# every install where gzip is found.
find_program(QUORBEL_GZIP gzip)
list(APPEND QUORBEL_DOC_FILES ${QUORBEL_DEBIAN_CHANGELOG})
set(QUORBEL_SUFFIX "")
if(QUORBEL_GZIP)
    set(QUORBEL_SUFFIX .gz)
    set(compressed "")
    foreach(file ${QUORBEL_DOC_FILES})
        add_custom_command(OUTPUT ${file}.gz COMMAND ${QUORBEL_GZIP} -9nkf ${file} DEPENDS ${file}
                           VERBATIM)
        list(APPEND compressed ${file}.gz)
    endforeach()
    add_custom_target(quorbel-compressed-docs ALL DEPENDS ${compressed})
else()
    add_custom_target(quorbel-compressed-docs ALL DEPENDS ${QUORBEL_DEBIAN_CHANGELOG})
endif()

install(TARGETS ${QUORBEL_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
# The web page goes with the programs when it has been built (the web
# preset builds it into build/web); an install without it is complete too.
set(QUORBEL_WEB_PAGE ${PROJECT_SOURCE_DIR}/build/web/quorbel.html CACHE FILEPATH
    "The web page that the install takes where it exists")
install(FILES ${QUORBEL_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbel COMPONENT runtime
        OPTIONAL)
foreach(page ${QUORBEL_PAGES})
    get_filename_component(name ${page} NAME)
    get_filename_component(section ${page} DIRECTORY)
    set(component runtime)
    if(section STREQUAL "man3")
        set(component development)
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/man/${name}${QUORBEL_SUFFIX}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/${section} COMPONENT ${component})
    install(FILES ${PROJECT_BINARY_DIR}/man/ja/${name}${QUORBEL_SUFFIX}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/${section} COMPONENT ${component})
endforeach()
foreach(package quorbel libd88-dev)
    set(component runtime)
    if(package STREQUAL "libd88-dev")
        set(component development)
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/doc/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    install(FILES ${QUORBEL_DEBIAN_CHANGELOG}${QUORBEL_SUFFIX}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
# The schema of d88list's JSON documents, for scripts that read them.
install(FILES docs/d88list.schema.json DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorbel
        COMPONENT runtime)

install(TARGETS d88 EXPORT d88Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES d88/D88Reader.h d88/D88Format.h d88/FileStream.h d88/SystemFile.h d88/LittleEndian.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/d88 COMPONENT development)
install(EXPORT d88Targets NAMESPACE d88:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/d88
        COMPONENT development)
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/d88Config.cmake.in ${PROJECT_BINARY_DIR}/d88Config.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/d88)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/d88ConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/d88Config.cmake ${PROJECT_BINARY_DIR}/d88ConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/d88 COMPONENT development)

# d88.pc names its folders plainly (-I/usr/include, not a path through
# lib/pkgconfig/../..). The prefix that counts is the one installed under,
# which `cmake --install --prefix` gives only then: the file is written at
# install time, from the prefix of that moment. An install moved afterwards
# is found with pkg-config --define-prefix.
set(QUORBEL_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(CODE "
    # A relative --prefix counts from the folder that cmake --install runs in.
    get_filename_component(QUORBEL_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/d88.pc.in\" \"${PROJECT_BINARY_DIR}/pkgconfig/d88.pc\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${QUORBEL_PC_DIR}\" TYPE FILE
         FILES \"${PROJECT_BINARY_DIR}/pkgconfig/d88.pc\")
" COMPONENT development)

set(CPACK_PACKAGE_NAME quorbel)
set(CPACK_PACKAGE_VENDOR "The quorbel developers")
set(CPACK_PACKAGE_CONTACT "${QUORBEL_MAINTAINER}")
# CPack puts a summary that differs from its own default in front of every
# package's description; with the default, each package's summary is the
# first line of its own description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME quorbel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "cuts fixed sector runs out of D88 floppy-disk images
quorbel reads the first disk image of a D88 file and writes three fixed runs
of 1024-byte sectors, found by their sector IDs, to the files OP, CB and ED
in the current directory.

d88list shows what a D88 file holds: its images, the sector records of every
track with their sizes and status, and, for each file that quorbel cuts,
whether it is written and why a run stopped. It can also write a JSON
document for scripts.

d88split writes each disk image of a D88 file as a D88 file of its own, so
that quorbel cuts any image of a chain, never writing over an existing file
unless told to, nor ever over the D88 file.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libd88-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "reader library for D88 floppy-disk images (development files)
libd88 is a small C++17 library that reads D88 files: it enumerates the disk
images of a file, selects one, finds sectors by their IDs, reads runs of
sectors across track sides and lists the sector records of a track. It
allocates nothing, throws no exceptions and reports every failure through
its results.

This package holds the static library, its headers, a CMake package, a
pkg-config file and the reference page D88Reader(3).")
include(CPack)
