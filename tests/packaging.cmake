# What a user gets from an install: the manual pages (they render without a
# warning, mandoc finds nothing to fault, and each program's SYNOPSIS is its
# usage line), --help that fits the terminal, the completions,
# the installed layout, a program built against the installed library, and
# the packages. A test whose tool is missing reports itself skipped.

set(CUEKIT_PAGES orbitgen.1 driftgen.1 reprise.1 pullback.1 kindsieve.1 cuekit-script.5)
set(CUEKIT_PRESENT_PROGRAMS "")
foreach(program IN LISTS CUEKIT_PROGRAMS)
  if(TARGET ${program})
    list(APPEND CUEKIT_PRESENT_PROGRAMS ${program})
  endif()
endforeach()

foreach(page IN LISTS CUEKIT_PAGES)
  add_test(NAME man_page_renders.${page}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/man_page_test.sh ${PROJECT_SOURCE_DIR}/man/${page})
  set_tests_properties(man_page_renders.${page} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()

foreach(page IN LISTS CUEKIT_PAGES)
  add_test(NAME man_page_lint.${page}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/man_lint_test.sh ${PROJECT_SOURCE_DIR}/man/${page})
  set_tests_properties(man_page_lint.${page} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()

foreach(program IN LISTS CUEKIT_PRESENT_PROGRAMS)
  add_test(NAME help_width.${program}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/help_width_test.sh $<TARGET_FILE:${program}>)
endforeach()

# kindsieve takes no arguments, so it has no usage path to compare.
foreach(program IN LISTS CUEKIT_PRESENT_PROGRAMS)
  set(has_usage_path yes)
  if(program STREQUAL "kindsieve")
    set(has_usage_path no)
  endif()
  add_test(NAME man_synopsis.${program}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/man_synopsis_test.sh
                   ${PROJECT_SOURCE_DIR}/man/${program}.1 $<TARGET_FILE:${program}> ${has_usage_path})
  set_tests_properties(man_synopsis.${program} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()

add_test(NAME completions
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/completion_test.sh ${PROJECT_SOURCE_DIR}/completions)

set(bash_completions "")
foreach(program IN LISTS CUEKIT_PRESENT_PROGRAMS)
  list(APPEND bash_completions ${PROJECT_SOURCE_DIR}/completions/${program})
endforeach()
add_test(NAME completions_shellcheck
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/shellcheck_test.sh ${bash_completions})
set_tests_properties(completions_shellcheck PROPERTIES SKIP_RETURN_CODE 77)

# zsh completes from the function as the build writes it, fish from the one
# file that is installed under each program's name.
add_test(NAME completions_zsh
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/shell_completion_test.sh zsh ${CUEKIT_COMPLETIONS_BUILD_DIR}
                 ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CUEKIT_PRESENT_PROGRAMS})
add_test(NAME completions_fish
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/shell_completion_test.sh fish ${PROJECT_SOURCE_DIR}/completions
                 ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CUEKIT_PRESENT_PROGRAMS})
set_tests_properties(completions_zsh completions_fish PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# Installing and packaging both run the build tree's install script, so they
# take turns.
set(stage ${CMAKE_CURRENT_BINARY_DIR}/packaging/stage)
add_test(NAME install_layout
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh
                 ${CMAKE_BINARY_DIR} ${stage} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${CUEKIT_PRESENT_PROGRAMS})
set_tests_properties(install_layout PROPERTIES
  FIXTURES_SETUP cuekit_stage RESOURCE_LOCK cuekit_install
  ENVIRONMENT CUEKIT_ZSH_COMPLETION_DIR=${CUEKIT_ZSH_COMPLETION_DIR})

# A sanitized library needs its runtime in whatever links it.
set(consumer_flags "")
if(CUEKIT_SANITIZE)
  set(consumer_flags "-fsanitize=address,undefined")
endif()
add_test(NAME find_package_consumer
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer_test.sh
                 ${stage} ${CMAKE_CURRENT_SOURCE_DIR}/consumer ${CMAKE_CURRENT_BINARY_DIR}/packaging/consumer
                 ${CMAKE_CXX_COMPILER} "${consumer_flags}")
set_tests_properties(find_package_consumer PROPERTIES FIXTURES_REQUIRED cuekit_stage)
add_test(NAME pkgconfig_consumer
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/pkgconfig_consumer_test.sh
                 ${stage} ${CMAKE_CURRENT_SOURCE_DIR}/consumer ${CMAKE_CURRENT_BINARY_DIR}/packaging/pkgconfig_consumer
                 ${CMAKE_CXX_COMPILER} "${consumer_flags}")
set_tests_properties(pkgconfig_consumer PROPERTIES FIXTURES_REQUIRED cuekit_stage SKIP_RETURN_CODE 77)

add_test(NAME packages
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh
                 ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/packaging/packages ${PROJECT_SOURCE_DIR}
                 ${PROJECT_VERSION} ${CUEKIT_PRESENT_PROGRAMS})
set_tests_properties(packages PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK cuekit_install
  ENVIRONMENT CUEKIT_ZSH_COMPLETION_DIR=${CUEKIT_ZSH_COMPLETION_DIR})

# The packages as the package preset makes them, from a build of their own,
# checked by lintian.
add_test(NAME packages_lintian
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/lintian_test.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/packaging/lintian)
set_tests_properties(packages_lintian PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
