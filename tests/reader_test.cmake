cuekit_test(reader_test)

# The same differential tests on a hundred times as many texts, and long texts
# of 128 MiB instead of 8.
add_test(NAME reader_sweep COMMAND reader_test)
set_tests_properties(reader_sweep PROPERTIES LABELS sweep ENVIRONMENT CUEKIT_READER_SWEEP=100 TIMEOUT 3600)
