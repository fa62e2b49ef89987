cuekit_test(reader_test)
# The tests also drive the reader's internal matchers directly.
target_include_directories(reader_test PRIVATE ${PROJECT_SOURCE_DIR}/common)

# The same differential tests on a hundred times as many texts, and long texts
# of 128 MiB instead of 8.
add_test(NAME reader_sweep COMMAND reader_test)
set_tests_properties(reader_sweep PROPERTIES LABELS sweep ENVIRONMENT CUEKIT_READER_SWEEP=100 TIMEOUT 3600)
