cuekit_test(writer_test)

# The same differential tests over a hundred times as many values.
add_test(NAME writer_sweep
  COMMAND writer_test --gtest_filter=FormatReal.*:FormatInt.MatchesPrintfOnRandomValues:FormatEntry.*)
set_tests_properties(writer_sweep PROPERTIES
  LABELS sweep
  ENVIRONMENT CUEKIT_WRITER_SCALE=100
  TIMEOUT 3600)
