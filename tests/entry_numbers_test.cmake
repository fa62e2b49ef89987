cuekit_test(entry_numbers_test)
# The tests drive the reader's internal conversion directly.
target_include_directories(entry_numbers_test PRIVATE ${PROJECT_SOURCE_DIR}/common)
