# The plain C-library version of the program, where it exists, is the oracle of a differential test.
if(TARGET kindsieve_baseline)
  cuekit_test(kindsieve_test DEPENDS kindsieve kindsieve_baseline SOURCES script_samples.cpp stream_runner.cpp)
  target_compile_definitions(kindsieve_test PRIVATE CUEKIT_HAVE_BASELINE=1)
else()
  cuekit_test(kindsieve_test DEPENDS kindsieve SOURCES script_samples.cpp stream_runner.cpp)
endif()
target_compile_definitions(kindsieve_test PRIVATE CUEKIT_VERSION="${PROJECT_VERSION}")
