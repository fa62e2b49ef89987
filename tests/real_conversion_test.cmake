cuekit_test(real_conversion_test)
# The test drives the conversion of short decimals directly.
target_include_directories(real_conversion_test PRIVATE ${PROJECT_SOURCE_DIR}/common)
