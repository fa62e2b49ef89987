cuekit_test(cuecheck_test DEPENDS cuecheck pullback SOURCES script_samples.cpp)
target_compile_definitions(cuecheck_test PRIVATE CUEKIT_VERSION="${PROJECT_VERSION}")
cuekit_test(cuecheck_numbers_test)
target_include_directories(cuecheck_numbers_test PRIVATE ${PROJECT_SOURCE_DIR}/cuecheck)
