cuekit_test(driftgen_test DEPENDS driftgen driftgen_baseline)
# The parts of the entry loop are tested directly as well.
target_link_libraries(driftgen_test PRIVATE driftgen_entries)
