cuekit_test(cuestats_test DEPENDS cuestats SOURCES script_samples.cpp)
target_compile_definitions(cuestats_test PRIVATE CUEKIT_VERSION="${PROJECT_VERSION}")
