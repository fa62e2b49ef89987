# What an install gives besides the programs (each program installs itself):
# the manual pages, the bash, zsh and fish completions, and the common library
# with its headers and a CMake package, for programs of one's own that read
# and write scripts (find_package(cuekit), then link cuekit::common).

include(CMakePackageConfigHelpers)

# The pages are installed as they stand in the source tree, which they read
# right from: they carry a date, not the version (--version says that). They
# are installed compressed, as gzip -9n makes them (no name, no time stamp),
# the way Debian wants them and man reads them. A program's page and
# completion are installed with the program.
find_program(CUEKIT_GZIP gzip REQUIRED)
mark_as_advanced(CUEKIT_GZIP)
set(CUEKIT_MAN_BUILD_DIR ${CMAKE_BINARY_DIR}/man)
set(CUEKIT_MAN_PAGES "")
foreach(page IN LISTS CUEKIT_PROGRAMS ITEMS cuekit-script)
  set(section 1)
  if(page STREQUAL "cuekit-script")
    set(section 5)
  endif()
  set(gzipped ${CUEKIT_MAN_BUILD_DIR}/${page}.${section}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/${page}.${section} ${CUEKIT_MAN_BUILD_DIR}/${page}.${section}
    COMMAND ${CUEKIT_GZIP} -9nf ${CUEKIT_MAN_BUILD_DIR}/${page}.${section}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.${section}
    COMMENT "Compressing the manual page ${page}(${section})"
    VERBATIM)
  list(APPEND CUEKIT_MAN_PAGES ${gzipped})
endforeach()
add_custom_target(cuekit_man_pages ALL DEPENDS ${CUEKIT_MAN_PAGES})

# bash wants a file for each program; fish too, and one file serves them all,
# named for each; zsh takes one function for all, its #compdef line naming
# the programs. Debian's zsh looks below /usr in vendor-completions, and
# below /usr/local in site-functions, as zsh does anywhere.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(zsh_directory vendor-completions)
else()
  set(zsh_directory site-functions)
endif()
set(CUEKIT_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/${zsh_directory}
    CACHE STRING "Where the zsh completion function is installed, below the prefix")
set(CUEKIT_FISH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
    CACHE STRING "Where the fish completions are installed, below the prefix")
mark_as_advanced(CUEKIT_ZSH_COMPLETION_DIR CUEKIT_FISH_COMPLETION_DIR)

foreach(program IN LISTS CUEKIT_PROGRAMS)
  install(FILES ${CUEKIT_MAN_BUILD_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/completions/${program}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${PROJECT_SOURCE_DIR}/completions/cuekit.fish
          DESTINATION ${CUEKIT_FISH_COMPLETION_DIR} RENAME ${program}.fish)
endforeach()

# The zsh function as in the tree, its #compdef line naming the programs built.
set(CUEKIT_COMPLETIONS_BUILD_DIR ${CMAKE_BINARY_DIR}/completions)
file(READ ${PROJECT_SOURCE_DIR}/completions/_cuekit zsh_function)
list(JOIN CUEKIT_PROGRAMS " " zsh_commands)
string(REGEX REPLACE "^#compdef [^\n]*" "#compdef ${zsh_commands}" zsh_function "${zsh_function}")
file(CONFIGURE OUTPUT ${CUEKIT_COMPLETIONS_BUILD_DIR}/_cuekit CONTENT "${zsh_function}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/completions/_cuekit)
install(FILES ${CUEKIT_COMPLETIONS_BUILD_DIR}/_cuekit DESTINATION ${CUEKIT_ZSH_COMPLETION_DIR})
install(FILES ${CUEKIT_MAN_BUILD_DIR}/cuekit-script.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

set(CUEKIT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cuekit)
set_target_properties(cuekit_common PROPERTIES EXPORT_NAME common)
install(TARGETS cuekit_common EXPORT cuekitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/common/include/cuekit
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
        FILES_MATCHING PATTERN "*.h")
install(EXPORT cuekitTargets NAMESPACE cuekit:: DESTINATION ${CUEKIT_CMAKE_DIR} COMPONENT development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cuekitConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cuekitConfig.cmake
  INSTALL_DESTINATION ${CUEKIT_CMAKE_DIR})
# Before 1.0 a minor release may change the library's interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cuekitConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cuekitConfig.cmake ${CMAKE_BINARY_DIR}/cuekitConfigVersion.cmake
        DESTINATION ${CUEKIT_CMAKE_DIR} COMPONENT development)

# The same library for builds that use pkg-config; its paths are relative to
# the file, as the CMake package's are.
set(CUEKIT_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH CUEKIT_PC_PREFIX_FROM_PCFILEDIR /prefix/${CUEKIT_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" CUEKIT_PC_PREFIX_FROM_PCFILEDIR "${CUEKIT_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/cuekit.pc.in ${CMAKE_BINARY_DIR}/cuekit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cuekit.pc DESTINATION ${CUEKIT_PKGCONFIG_DIR} COMPONENT development)
