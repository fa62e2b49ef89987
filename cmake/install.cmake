# What an install gives besides the programs (each program installs itself):
# the manual pages, the bash completions, and the common library with its
# headers and a CMake package, for programs of one's own that read and write
# scripts (find_package(cuekit), then link cuekit::common).

include(CMakePackageConfigHelpers)

set(CUEKIT_PROGRAMS orbitgen driftgen reprise pullback kindsieve cuecheck cuestats)

# The pages carry the project version in their footer. Every page is
# configured, so that all of them can be checked; a program's page and
# completion are installed with the program.
set(CUEKIT_MAN_BUILD_DIR ${CMAKE_BINARY_DIR}/man)
foreach(page IN LISTS CUEKIT_PROGRAMS)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1 ${CUEKIT_MAN_BUILD_DIR}/${page}.1 @ONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/man/cuekit-script.5 ${CUEKIT_MAN_BUILD_DIR}/cuekit-script.5 @ONLY)

foreach(program IN LISTS CUEKIT_PROGRAMS)
  if(TARGET ${program})
    install(FILES ${CUEKIT_MAN_BUILD_DIR}/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/completions/${program}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  endif()
endforeach()
install(FILES ${CUEKIT_MAN_BUILD_DIR}/cuekit-script.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

set(CUEKIT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cuekit)
set_target_properties(cuekit_common PROPERTIES EXPORT_NAME common)
install(TARGETS cuekit_common EXPORT cuekitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/common/include/cuekit
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(EXPORT cuekitTargets NAMESPACE cuekit:: DESTINATION ${CUEKIT_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cuekitConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cuekitConfig.cmake
  INSTALL_DESTINATION ${CUEKIT_CMAKE_DIR})
# Before 1.0 a minor release may change the library's interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cuekitConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cuekitConfig.cmake ${CMAKE_BINARY_DIR}/cuekitConfigVersion.cmake
        DESTINATION ${CUEKIT_CMAKE_DIR})
