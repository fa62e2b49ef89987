# The plain C-library version of the program, where it exists, is the oracle of a differential test.
if(TARGET pullback_baseline)
  cuekit_test(pullback_test DEPENDS pullback pullback_baseline SOURCES script_samples.cpp stream_runner.cpp)
  target_compile_definitions(pullback_test PRIVATE CUEKIT_HAVE_BASELINE=1)
else()
  cuekit_test(pullback_test DEPENDS pullback SOURCES script_samples.cpp stream_runner.cpp)
endif()
target_compile_definitions(pullback_test PRIVATE CUEKIT_VERSION="${PROJECT_VERSION}")
