# SPDX-FileCopyrightText: 2026 the quorbel authors
# SPDX-License-Identifier: MIT
#
# The Windows zip of a release and its winget and scoop manifests, in
# release/ of the build folder: `cmake --build BUILD --target windows-release`
# (packaging/release does it, with SOURCE_DATE_EPOCH set). The zip holds the
# tools of QUORBEL_TOOLS, the web page, both READMEs, the tools' man pages as
# plain UTF-8 text in both languages, the licence and d88list's JSON schema.

set(QUORBEL_RELEASE_URL "https://release-url-not-set.invalid" CACHE STRING
    "The address of the folder that the release's files are downloaded from; the manifests give the zip under it")
set(QUORBEL_HOMEPAGE_URL "https://homepage-not-set.invalid" CACHE STRING
    "The project's home page, for the package-manager manifests")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(QUORBEL_GROFF groff)

set(QUORBEL_RELEASE_CONTENTS "")
foreach(tool ${QUORBEL_TOOLS})
    list(APPEND QUORBEL_RELEASE_CONTENTS --tool $<TARGET_FILE:${tool}>)
endforeach()
# The tools' pages only: the zip carries no library for D88Reader(3) to describe.
foreach(page ${QUORBEL_PAGES})
    get_filename_component(name ${page} NAME)
    get_filename_component(section ${page} DIRECTORY)
    if(section STREQUAL "man1")
        list(APPEND QUORBEL_RELEASE_CONTENTS --man ${PROJECT_BINARY_DIR}/man/${name}=${name}.txt
             --man ${PROJECT_BINARY_DIR}/man/ja/${name}=${name}.ja.txt)
    endif()
endforeach()
foreach(file README.md README.ja.md LICENSE docs/d88list.schema.json)
    get_filename_component(name ${file} NAME)
    list(APPEND QUORBEL_RELEASE_CONTENTS --file ${PROJECT_SOURCE_DIR}/${file}=${name})
endforeach()
list(APPEND QUORBEL_RELEASE_CONTENTS --file ${QUORBEL_WEB_PAGE}=quorbel.html)

add_custom_target(windows-release
                  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows-release.py
                          --version ${PROJECT_VERSION} --description ${PROJECT_DESCRIPTION}
                          --url ${QUORBEL_RELEASE_URL} --homepage ${QUORBEL_HOMEPAGE_URL}
                          --groff ${QUORBEL_GROFF} ${QUORBEL_RELEASE_CONTENTS}
                          --output ${PROJECT_BINARY_DIR}/release
                  DEPENDS ${QUORBEL_TOOLS} ${PROJECT_SOURCE_DIR}/packaging/windows-release.py
                  COMMENT "Packing the Windows zip and writing its manifests"
                  VERBATIM)
