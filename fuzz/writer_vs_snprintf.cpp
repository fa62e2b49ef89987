// Formats values taken from the input's bytes with the entry writer and with
// glibc's snprintf, and aborts where the texts differ. The first 8 bytes are a
// double (and the first 4 an int); the first 48 bytes, short inputs padded with
// zeros, are also an entry (five int32, three doubles, one int32, in memory
// order); every further 8 bytes are one more double and two more ints, and
// that double as the offset of the generators' jittered fields.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cuekit/entry_writer.h"
#include "gen/jitter.h"
#include "gen/jittered_field.h"
#include "cuekit/script_entry.h"

namespace {

using cuekit::script_entry;

constexpr std::size_t max_input = 4096;
constexpr std::size_t entry_bytes = 48;

std::string escaped(const char* p, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

[[noreturn]] void disagree(const char* what, const std::string& value, const char* want, std::size_t want_length,
                           const char* got, std::size_t got_length) {
    std::fprintf(stderr, "\nwriter_vs_snprintf: %s of %s\n  snprintf: \"%s\" (%zu bytes)\n  writer:   \"%s\" (%zu bytes)\n",
                 what, value.c_str(), escaped(want, want_length).c_str(), want_length,
                 escaped(got, got_length).c_str(), got_length);
    std::abort();
}

std::string bits_text(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "the double 0x%016llx",
                  static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
    return text;
}

// The writer writes into a buffer of exactly its stated maximum, on the heap,
// so that the address sanitizer sees a byte written past it.
template <std::size_t limit, class Format>
void compare(const char* what, const std::string& value, Format format, const char* want, int want_length) {
    std::unique_ptr<char[]> out(new char[limit]);
    char* end = format(out.get());
    std::size_t got_length = static_cast<std::size_t>(end - out.get());
    if (want_length < 0 || got_length != static_cast<std::size_t>(want_length) ||
        std::memcmp(out.get(), want, got_length) != 0) {
        disagree(what, value, want, want_length < 0 ? 0 : static_cast<std::size_t>(want_length), out.get(), got_length);
    }
}

void check_real(double v) {
    char want[512];
    int n = std::snprintf(want, sizeof want, "%f", v);
    compare<cuekit::max_real_text>("format_real", bits_text(v), [v](char* p) { return cuekit::format_real(p, v); },
                                   want, n);
}

void check_int(int32_t v) {
    char want[32];
    int n = std::snprintf(want, sizeof want, "%d", v);
    compare<cuekit::max_int_text>("format_int", "the int " + std::to_string(v),
                                  [v](char* p) { return cuekit::format_int(p, v); }, want, n);
}

void check_entry(const script_entry& e) {
    char want[2048];
    int n = std::snprintf(want, sizeof want, "%d %d %d %d %d %f %f %f %d\n", e.kind, e.time, e.d, e.x, e.y, e.angle,
                          e.zx, e.zy, e.flag);
    char value[256];
    std::snprintf(value, sizeof value, "the entry %d %d %d %d %d %a %a %a %d", e.kind, e.time, e.d, e.x, e.y, e.angle,
                  e.zx, e.zy, e.flag);
    compare<cuekit::max_entry_line>("format_entry", value, [&e](char* p) { return cuekit::format_entry(p, e); }, want,
                                    n);
}

// The generators' jittered fields, whose fast path prints from a near value:
// offset + 0.04 * jitter with the field's own offset, and 0.02 * jitter with
// the offset given per line (as the orbit's angle has it). The fast path may
// store a few bytes past its text, within the room a line reserves.
void check_fields(double offset, int32_t drawn) {
    int draw = static_cast<int>(static_cast<uint32_t>(drawn) & 0x7fffffff);
    char value[128];
    std::snprintf(value, sizeof value, "the offset %a and the draw %d", offset, draw);
    char want[512];

    const cuekit::jittered_field field(0.04, offset);
    cuekit::near_text text;
    field.near_texts(&draw, &text, 1);
    int n = std::snprintf(want, sizeof want, "%f", offset + 0.04 * cuekit::jitter_of(draw));
    compare<cuekit::max_real_text + 16>("a field of its own offset", value,
                                        [&](char* p) { return field.write(p, draw, text); }, want, n);

    static const cuekit::jittered_field angle(0.02);
    angle.near_texts(&draw, &offset, &text, 1);
    n = std::snprintf(want, sizeof want, "%f", offset + 0.02 * cuekit::jitter_of(draw));
    compare<cuekit::max_real_text + 16>("a field of per-line offsets", value,
                                        [&](char* p) { return angle.write(p, draw, text, offset); }, want, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > max_input) return -1;
    unsigned char bytes[entry_bytes] = {};
    std::memcpy(bytes, data, size < entry_bytes ? size : entry_bytes);
    script_entry e;
    int32_t* ints[] = {&e.kind, &e.time, &e.d, &e.x, &e.y};
    for (int i = 0; i < 5; ++i) std::memcpy(ints[i], bytes + 4 * i, 4);
    std::memcpy(&e.angle, bytes + 20, 8);
    std::memcpy(&e.zx, bytes + 28, 8);
    std::memcpy(&e.zy, bytes + 36, 8);
    std::memcpy(&e.flag, bytes + 44, 4);

    uint64_t first;
    std::memcpy(&first, bytes, 8);
    check_real(std::bit_cast<double>(first));
    check_entry(e);
    for (int32_t* v : ints) check_int(*v);
    check_int(e.flag);
    check_real(e.angle);
    check_real(e.zx);
    check_real(e.zy);
    for (std::size_t at = entry_bytes; at + 8 <= size; at += 8) {
        uint64_t bits;
        std::memcpy(&bits, data + at, 8);
        check_real(std::bit_cast<double>(bits));
        int32_t halves[2];
        std::memcpy(halves, data + at, 8);
        check_int(halves[0]);
        check_int(halves[1]);
        check_fields(std::bit_cast<double>(bits), halves[0] ^ halves[1]);
    }
    return 0;
}
