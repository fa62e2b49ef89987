cuekit_test(draws_test)
