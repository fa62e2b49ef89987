// The digits of large integers, limb by limb.

#include "write/big_integer_digits.h"

#include "write/digits.h"

namespace cuekit::detail {

namespace {

constexpr uint32_t limb_base = 1000000000;  // nine decimal digits per limb

// Below 2^1024 there are at most 309 digits, that is 35 limbs.
constexpr int max_limbs = 35;

// Shifts the count limbs (least significant first) left by step bits, 1 to 32,
// and returns the new count. Stays inside 64 bits: a limb is below 2^30,
// shifted below 2^62, and the carry from the limb below is under 2^33.
constexpr int shift_limbs(uint32_t* limbs, int count, int step) {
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
    return count;
}

// 2^(32 k) in limbs, for k from 0 to 30 (e is at most 971, below 32 * 31):
// one multiplication by a power from here and one shift by what is left of e
// take the place of e / 32 shifts over the whole number.
struct powers_of_two_32 {
    static constexpr int powers = 31;
    uint32_t limbs[powers][max_limbs];
    int count[powers];
    constexpr powers_of_two_32() : limbs(), count() {
        limbs[0][0] = 1;
        count[0] = 1;
        for (int k = 1; k < powers; ++k) {
            for (int i = 0; i < count[k - 1]; ++i) limbs[k][i] = limbs[k - 1][i];
            count[k] = shift_limbs(limbs[k], count[k - 1], 32);
        }
    }
};
constexpr powers_of_two_32 powers_32;

}  // namespace

char* put_big_integer(char* p, uint64_t m, int e) {
    uint32_t digits_of_m[3];  // m below 2^64 < 10^27
    int m_count = 0;
    do {
        digits_of_m[m_count++] = static_cast<uint32_t>(m % limb_base);
        m /= limb_base;
    } while (m != 0);

    // m * 2^(32 q), limb by limb: each product is below 10^18 and, with the
    // limb already there and the carry, stays below 2^63.
    const int q = e / 32;
    const uint32_t* power = powers_32.limbs[q];
    const int power_count = powers_32.count[q];
    uint32_t limbs[max_limbs + 3] = {};  // least significant first
    int count = power_count + m_count;
    for (int i = 0; i < m_count; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < power_count; ++j) {
            uint64_t t = limbs[i + j] + static_cast<uint64_t>(digits_of_m[i]) * power[j] + carry;
            limbs[i + j] = static_cast<uint32_t>(t % limb_base);
            carry = t / limb_base;
        }
        limbs[i + power_count] = static_cast<uint32_t>(carry);  // below 10^9: the product has no more digits
    }
    while (count > 1 && limbs[count - 1] == 0) --count;
    if (int rest = e % 32; rest != 0) count = shift_limbs(limbs, count, rest);

    uint32_t top = limbs[count - 1];
    int n = count_digits(top);
    put_digits(p, top, n);
    p += n;
    // Each limb's stores reach a byte past its digits: the next limb's, or the
    // caller's text after the number, overwrite it.
    for (int i = count - 2; i >= 0; --i) {
        put_nine_digits(p, limbs[i]);
        p += 9;
    }
    return p;
}

}  // namespace cuekit::detail
