# `cpack` (or `cpack -G DEB`, `cpack -G TGZ`) in a build directory makes a
# Debian package and a tarball of everything `cmake --install` puts in place.

set(CUEKIT_MAINTAINER "cuekit maintainers <cuekit@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME cuekit)
set(CPACK_PACKAGE_VENDOR cuekit)
set(CPACK_PACKAGE_CONTACT ${CUEKIT_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small Unix programs that make and edit scripts of timed entries")
set(CPACK_PACKAGE_DESCRIPTION
  "orbitgen and driftgen write scripts of timed entries, reprise repeats a script, \
pullback and kindsieve filter one. The programs compose in shell pipes. The package \
also holds the library that reads and writes entry lines, with its headers and a \
CMake package (find_package(cuekit)).")
set(CPACK_GENERATOR DEB TGZ)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CUEKIT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps names the libraries the programs were linked with, and their
# lowest versions; without it the package names the C library, which every
# build needs.
find_program(CUEKIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(CUEKIT_DPKG_SHLIBDEPS)
if(CUEKIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libc6)
endif()

include(CPack)
