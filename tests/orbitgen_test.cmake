# The tests run orbitgen and compare it with the plain C-library version.
cuekit_test(orbitgen_test DEPENDS orbitgen orbitgen_baseline)
# Its lines are tested directly as well.
target_link_libraries(orbitgen_test PRIVATE orbitgen_lines)

# The positions of every 13th step of all 2^31.
add_test(NAME orbit_positions_sweep COMMAND orbitgen_test --gtest_filter=OrbitLine.PositionsAreLibmsForStepsUpTo2To31)
set_tests_properties(orbit_positions_sweep PROPERTIES
  LABELS sweep
  ENVIRONMENT CUEKIT_ORBIT_SWEEP=1
  TIMEOUT 3600)
