cuekit_test(cuecheck_test DEPENDS cuecheck pullback SOURCES script_samples.cpp)
target_compile_definitions(cuecheck_test PRIVATE CUEKIT_VERSION="${PROJECT_VERSION}")
