cuekit_test(pullback_test DEPENDS pullback SOURCES script_samples.cpp stream_runner.cpp)
target_compile_definitions(pullback_test PRIVATE CUEKIT_VERSION="${PROJECT_VERSION}")
