cuekit_test(draws_test)

# The near jitter against libm's cos for every draw there is.
add_test(NAME draws_sweep COMMAND draws_test --gtest_filter=NearJitter.*)
set_tests_properties(draws_sweep PROPERTIES
  LABELS sweep
  ENVIRONMENT CUEKIT_DRAWS_SWEEP=1
  TIMEOUT 3600)
