cuekit_test(kindsieve_test DEPENDS kindsieve SOURCES script_samples.cpp stream_runner.cpp)
target_compile_definitions(kindsieve_test PRIVATE CUEKIT_VERSION="${PROJECT_VERSION}")
