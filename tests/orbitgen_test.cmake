# The tests run orbitgen and compare it with the plain C-library version.
cuekit_test(orbitgen_test DEPENDS orbitgen orbitgen_baseline)
