// The digits of large integers, limb by limb.

#include "write/big_integer_digits.h"

#include "write/digits.h"

namespace cuekit::detail {

namespace {

constexpr uint32_t limb_base = 1000000000;  // nine decimal digits per limb

// Below 2^1024 there are at most 309 digits, that is 35 limbs.
constexpr int max_limbs = 35;

}  // namespace

char* put_big_integer(char* p, uint64_t m, int e) {
    uint32_t limbs[max_limbs];  // least significant first
    int count = 0;
    do {
        limbs[count++] = static_cast<uint32_t>(m % limb_base);
        m /= limb_base;
    } while (m != 0);

    // Doubling by up to 32 bits at a time stays inside 64 bits: a limb is below
    // 2^30, shifted below 2^62, and the carry from the limb below is under 2^33.
    while (e > 0) {
        int step = e < 32 ? e : 32;
        uint64_t carry = 0;
        for (int i = 0; i < count; ++i) {
            uint64_t t = (static_cast<uint64_t>(limbs[i]) << step) + carry;
            limbs[i] = static_cast<uint32_t>(t % limb_base);
            carry = t / limb_base;
        }
        while (carry != 0) {
            limbs[count++] = static_cast<uint32_t>(carry % limb_base);
            carry /= limb_base;
        }
        e -= step;
    }

    uint32_t top = limbs[count - 1];
    int n = count_digits(top);
    put_digits(p, top, n);
    p += n;
    for (int i = count - 2; i >= 0; --i) {
        put_nine_digits(p, limbs[i]);
        p += 9;
    }
    return p;
}

}  // namespace cuekit::detail
