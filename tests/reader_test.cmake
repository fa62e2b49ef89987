cuekit_test(reader_test)

# The same differential tests on a hundred times as many texts, and long texts
# of 128 MiB instead of 8.
add_test(NAME reader_sweep COMMAND reader_test)
set_tests_properties(reader_sweep PROPERTIES LABELS sweep ENVIRONMENT CUEKIT_READER_SWEEP=100 TIMEOUT 3600)

# The same tests with the vector conversion of numbers turned off, so that the
# portable conversion meets them too on a machine that has the vector one.
add_test(NAME reader_portable_numbers COMMAND reader_test)
set_tests_properties(reader_portable_numbers PROPERTIES ENVIRONMENT CUEKIT_PORTABLE_NUMBERS=1 TIMEOUT 1200)
add_test(NAME reader_sweep_portable_numbers COMMAND reader_test)
set_tests_properties(reader_sweep_portable_numbers PROPERTIES LABELS sweep
                     ENVIRONMENT "CUEKIT_READER_SWEEP=100;CUEKIT_PORTABLE_NUMBERS=1" TIMEOUT 3600)
