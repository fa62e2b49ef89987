# What a user gets from an install: the manual pages (they render without a
# warning, and each program's SYNOPSIS is its usage line), the completions,
# the installed layout, a program built against the installed library, and
# the packages. A test whose tool is missing reports itself skipped.

set(CUEKIT_PAGES orbitgen.1 driftgen.1 reprise.1 pullback.1 kindsieve.1 cuecheck.1 cuestats.1 cuekit-script.5)
set(CUEKIT_PRESENT_PROGRAMS "")
foreach(program orbitgen driftgen reprise pullback kindsieve cuecheck cuestats)
  if(TARGET ${program})
    list(APPEND CUEKIT_PRESENT_PROGRAMS ${program})
  endif()
endforeach()

foreach(page IN LISTS CUEKIT_PAGES)
  add_test(NAME man_page_renders.${page}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/man_page_test.sh ${CMAKE_BINARY_DIR}/man/${page})
  set_tests_properties(man_page_renders.${page} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()

# kindsieve takes no arguments, and cuecheck and cuestats read standard input
# without any, so they have no usage path to compare.
foreach(program IN LISTS CUEKIT_PRESENT_PROGRAMS)
  set(has_usage_path yes)
  if(program MATCHES "^(kindsieve|cuecheck|cuestats)$")
    set(has_usage_path no)
  endif()
  add_test(NAME man_synopsis.${program}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/man_synopsis_test.sh
                   ${CMAKE_BINARY_DIR}/man/${program}.1 $<TARGET_FILE:${program}> ${has_usage_path})
  set_tests_properties(man_synopsis.${program} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()

add_test(NAME completions
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/completion_test.sh ${PROJECT_SOURCE_DIR}/completions)

# Installing and packaging both run the build tree's install script, so they
# take turns.
set(stage ${CMAKE_CURRENT_BINARY_DIR}/packaging/stage)
add_test(NAME install_layout
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh
                 ${CMAKE_BINARY_DIR} ${stage} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${CUEKIT_PRESENT_PROGRAMS})
set_tests_properties(install_layout PROPERTIES
  FIXTURES_SETUP cuekit_stage RESOURCE_LOCK cuekit_install)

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

add_test(NAME packages
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh
                 ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/packaging/packages ${PROJECT_SOURCE_DIR}
                 ${PROJECT_VERSION} ${CUEKIT_PRESENT_PROGRAMS})
set_tests_properties(packages PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK cuekit_install)
