# cueplot as a process (its arguments, messages and statuses), and its
# pictures as a person sees them: parsed as XML, and in a real browser.
cuekit_test(cueplot_test DEPENDS cueplot)
target_compile_definitions(cueplot_test PRIVATE CUEKIT_VERSION="${PROJECT_VERSION}")

find_program(CUEKIT_PYTHON NAMES python3)
if(CUEKIT_PYTHON)
  add_test(NAME cueplot_svg
           COMMAND ${CUEKIT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cueplot_svg_test.py ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  set_tests_properties(cueplot_svg PROPERTIES TIMEOUT 600)
endif()

# In Debian's chromium, headless; skipped without it, except in CI.
if(CUEKIT_PYTHON)
  add_test(NAME cueplot_browser
           COMMAND ${CUEKIT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cueplot_browser_test.py ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  set_tests_properties(cueplot_browser PROPERTIES LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
