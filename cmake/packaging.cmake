# `cpack` (or `cpack -G DEB`, `cpack -G TGZ`) in a build directory makes two
# Debian packages and a tarball of everything `cmake --install` puts in place.
# The packages are split the way Debian splits a library from its programs:
# cuekit holds the programs, their manual pages and completions (component
# "programs"), libcuekit-dev the static library, its headers, the CMake
# package and cuekit.pc (component "development"). Whoever wants the programs
# need not take the headers, and the reverse.

set(CUEKIT_MAINTAINER "cuekit maintainers <cuekit@example.org>"
    CACHE STRING "Maintainer named in the Debian packages")

set(CPACK_PACKAGE_NAME cuekit)
set(CPACK_PACKAGE_VENDOR cuekit)
set(CPACK_PACKAGE_CONTACT ${CUEKIT_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CUEKIT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME cuekit)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
  "small Unix programs that make and edit scripts of timed entries
A script is a plain text stream of timed entries, nine numbers each.
orbitgen and driftgen write scripts, reprise repeats one, and pullback
and kindsieve filter one. Every program reads only standard input and
writes only entry lines to standard output, so they compose in shell
pipes. The package has a manual page for each program and one for the
script format, and completions for bash, zsh and fish.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcuekit-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "library that reads and writes the entry lines of cuekit scripts
The static library the cuekit programs are built on: it reads entries as
fscanf reads them and writes them byte for byte as printf writes them,
much faster. The package holds the library, its C++20 headers, a CMake
package (find_package(cuekit), target cuekit::common) and a pkg-config
file (cuekit.pc).")

# dpkg-shlibdeps names the libraries the programs were linked with, and their
# lowest versions; without it the package names the C library, which every
# build needs.
find_program(CUEKIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(CUEKIT_DPKG_SHLIBDEPS)
if(CUEKIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS libc6)
endif()

# What Debian wants in every package's /usr/share/doc/<package>: the
# copyright in its machine-readable form and the changelog, compressed. They
# go into the packages only (a component's own install), not into a plain
# `cmake --install`.
set(CUEKIT_DEBIAN_DOC_DIR ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CUEKIT_DEBIAN_DOC_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CUEKIT_DEBIAN_DOC_DIR}/changelog.gz
  COMMAND ${CUEKIT_GZIP} -9nkf ${CUEKIT_DEBIAN_DOC_DIR}/changelog
  DEPENDS ${CUEKIT_DEBIAN_DOC_DIR}/changelog
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(cuekit_debian_changelog ALL DEPENDS ${CUEKIT_DEBIAN_DOC_DIR}/changelog.gz)

function(cuekit_debian_docs component package)
  install(FILES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian/copyright ${CUEKIT_DEBIAN_DOC_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()
cuekit_debian_docs(programs ${CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME})
cuekit_debian_docs(development ${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME})

include(CPack)
