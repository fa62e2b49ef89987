// The entry reader against fscanf, with every kernel table the processor
// runs: generated and crafted texts at every buffer size, the token split,
// the line count, the canonical line and run matchers, the filters' loop and
// the failure messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kernels/dispatch.h"
#include "read/canonical_line.h"
#include "read/reader_state.h"
#include "read/token_split.h"
#include "io/diagnostics.h"
#include "cuekit/entry_reader.h"
#include "cuekit/entry_writer.h"
#include "cli/filter_loop.h"
#include "cuekit/output_stream.h"
#include "entry_fields.h"

namespace {

using cuekit::canonical_line;
using cuekit::entry_reader;
using cuekit::input_stream;
using cuekit::read_outcome;
using cuekit::script_entry;

constexpr const char* entry_format = "%d %d %d %d %d %lf %lf %lf %d\n";

// Buffer sizes the reader is run with: tiny ones make every number cross refills.
constexpr std::size_t capacities[] = {1, 2, 3, 7, 16, 64, 4096, std::size_t{1} << 20};

// Larger runs for the sweep (an environment variable set by its CTest entry).
int sweep_factor() {
    const char* value = std::getenv("CUEKIT_READER_SWEEP");
    return value != nullptr ? std::atoi(value) : 1;
}

using cuekit::detail::kernel_set;

// Every kernel table that this processor runs; each reading test reads with
// all of them. Those it cannot run are named once, on standard output.
const std::vector<const kernel_set*>& kernel_sets() {
    static const std::vector<const kernel_set*> runnable = [] {
        for (const kernel_set* set : cuekit::detail::all_kernel_sets) {
            if (!cuekit::detail::processor_runs(*set)) std::printf("not run: the %s kernels (this processor lacks them)\n", set->name);
        }
        return cuekit::detail::runnable_kernel_sets();
    }();
    return runnable;
}

using entry_fields::int_field;
using entry_fields::integer_field;
using entry_fields::real_field;
uint64_t field_bits(script_entry e, int i) {
    return integer_field(i) ? static_cast<uint32_t>(int_field(e, i)) : std::bit_cast<uint64_t>(real_field(e, i));
}

std::string describe_field(script_entry e, int i) {
    char text[96];
    if (integer_field(i)) {
        std::snprintf(text, sizeof text, "%d (0x%08x)", int_field(e, i), static_cast<uint32_t>(int_field(e, i)));
    } else {
        std::snprintf(text, sizeof text, "%a (0x%016llx)", real_field(e, i),
                      static_cast<unsigned long long>(field_bits(e, i)));
    }
    return text;
}

// What an untouched record holds: values no read produces.
script_entry untouched_entry() {
    script_entry e;
    for (int i = 0; i < 9; ++i) {
        if (integer_field(i)) {
            int_field(e, i) = 0x5eed0000 + i;
        } else {
            real_field(e, i) = std::bit_cast<double>(uint64_t{0x7ff4000000000000} + static_cast<uint64_t>(i));
        }
    }
    return e;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        char buf[8];
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

std::string shown(const std::string& text) {
    if (text.size() <= 600) return "\"" + escaped(text) + "\"";
    return "\"" + escaped(text.substr(0, 600)) + "\"... (" + std::to_string(text.size()) + " bytes)";
}

int memfd_holding(const std::string& text) {
    int fd = memfd_create("reader_test", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string format_line(const script_entry& e) {
    char line[cuekit::max_entry_line];
    return std::string(line, cuekit::format_entry(line, e));
}

// One read: how many fields converted (9: the entry), the record after it,
// and where the stream stood after a successful read.
struct one_read {
    int converted;
    script_entry entry;
    long offset;
    bool canonical;
    std::string line;  // the text of a canonical line
    one_read(int c, script_entry e, long o) : converted(c), entry(e), offset(o), canonical(false) {}
};

struct reading {
    std::vector<one_read> reads;  // the last one failed
    bool clean = false;
};

bool all_space(const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (!(c == ' ' || (c >= '\t' && c <= '\r'))) return false;
    }
    return true;
}

bool integer_in_range(const std::string& token) {
    std::size_t i = 0;
    bool negative = false;
    if (token[i] == '+' || token[i] == '-') negative = token[i++] == '-';
    while (i + 1 < token.size() && token[i] == '0') ++i;
    std::string digits = token.substr(i);
    const char* limit = negative ? "2147483648" : "2147483647";
    return digits.size() < 10 || (digits.size() == 10 && digits <= limit);
}

// The first field, among the `converted` ones of the entry starting at
// `start`, that lies beyond its range (our one departure from the library), or
// -1. Each field is taken again on its own, "%n" giving its text.
int first_out_of_range(const std::string& text, long start, int converted, const script_entry& whole) {
    if (converted == 0) return -1;
    FILE* f = fmemopen(const_cast<char*>(text.data() + start), text.size() - static_cast<std::size_t>(start), "r");
    int found = -1;
    for (int i = 0; i < converted && found < 0; ++i) {
        long before = std::ftell(f);
        int a = -1, b = -1;
        script_entry single = untouched_entry();
        int r = integer_field(i) ? std::fscanf(f, " %n%d%n", &a, &int_field(single, i), &b)
                                 : std::fscanf(f, " %n%lf%n", &a, &real_field(single, i), &b);
        if (r != 1 || field_bits(single, i) != field_bits(whole, i)) {
            ADD_FAILURE() << "field-by-field fscanf disagrees with the whole format on " << shown(text) << " field " << i;
            break;
        }
        std::string token = text.substr(static_cast<std::size_t>(start + before + a), static_cast<std::size_t>(b - a));
        if (integer_field(i)) {
            if (!integer_in_range(token)) found = i;
        } else if (std::isinf(real_field(single, i))) {
            std::size_t k = token[0] == '+' || token[0] == '-' ? 1 : 0;
            if ((token[k] | 0x20) != 'i') found = i;
        }
    }
    std::fclose(f);
    return found;
}

// Every read a program makes, by fscanf itself, with our range rule applied to
// the numbers it took.
reading read_with_fscanf(const std::string& text) {
    reading result;
    if (text.empty()) {
        result.reads.emplace_back(0, untouched_entry(), -1);
        result.clean = true;
        return result;
    }
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    long start = 0;
    for (;;) {
        script_entry e = untouched_entry();
        int r = std::fscanf(f, entry_format, &e.kind, &e.time, &e.d, &e.x, &e.y, &e.angle, &e.zx, &e.zy, &e.flag);
        if (r == EOF) r = 0;
        long end = std::ftell(f);
        int bad = first_out_of_range(text, start, r, e);
        if (bad >= 0) {
            script_entry kept = untouched_entry();
            for (int i = 0; i < bad; ++i) {
                if (integer_field(i)) int_field(kept, i) = int_field(e, i);
                else real_field(kept, i) = real_field(e, i);
            }
            result.reads.emplace_back(bad, kept, -1);
            break;
        }
        if (r != 9) {
            result.reads.emplace_back(r, e, -1);
            result.clean = r == 0 && all_space(text, static_cast<std::size_t>(start));
            break;
        }
        result.reads.emplace_back(9, e, end);
        start = end;
    }
    std::fclose(f);
    return result;
}

enum class api { entry, line, run };

const char* api_name(api which) {
    return which == api::entry ? "read_entry" : which == api::line ? "read_entry_line" : "read_entry_run";
}

// The three ways to read, in turn.
api api_for(int k) { return static_cast<api>(k % 3); }

// The text of a canonical line as one read; a time field located elsewhere
// than the time's own text spoils the line, so that the comparison shows it.
one_read canonical_read(const char* begin, const char* time_begin, const char* time_end, const char* end,
                        int32_t kind, int32_t time) {
    one_read r{9, untouched_entry(), -1};
    r.entry.kind = kind;
    r.entry.time = time;
    r.canonical = true;
    r.line.assign(begin, end);
    std::string prefix(begin, time_begin), time_text(time_begin, time_end);
    if (time_text != std::to_string(time) || prefix != std::to_string(kind) + " " || *time_end != ' ') {
        r.line += " [time text " + time_text + " after " + prefix + "]";
    }
    return r;
}

reading read_with_reader(int fd, std::size_t capacity, api which, const kernel_set& kernels) {
    reading result;
    input_stream in(fd, capacity);
    entry_reader reader(in);
    cuekit::detail::use_kernels(reader, kernels);
    // A few KiB: kept off the stack of the test.
    auto run = std::make_unique<cuekit::canonical_run>();
    for (;;) {
        one_read r{0, untouched_entry(), -1};
        bool ok;
        if (which == api::run) {
            read_outcome outcome = read_entry_run(reader, r.entry, *run);
            if (outcome == read_outcome::canonical) {
                if (run->count == 0 || run->count > cuekit::canonical_run::capacity) std::abort();
                const char* begin = run->begin;
                for (std::size_t k = 0; k < run->count; ++k) {
                    const cuekit::canonical_run::line& l = run->lines[k];
                    result.reads.push_back(canonical_read(begin, run->begin + l.time_begin, run->begin + l.time_end,
                                                          run->begin + l.end, l.kind, l.time));
                    begin = run->begin + l.end;
                }
                continue;
            }
            ok = outcome != read_outcome::failed;
        } else if (which == api::line) {
            canonical_line line;
            read_outcome outcome = read_entry_line(reader, r.entry, line);
            ok = outcome != read_outcome::failed;
            if (outcome == read_outcome::canonical) {
                r.canonical = true;
                r.line.assign(line.begin, line.end);
                std::string time(line.time_begin, line.time_end);
                if (time != std::to_string(r.entry.time)) r.line += " [time text " + time + "]";
            }
        } else {
            ok = read_entry(reader, r.entry) == 0;
        }
        r.converted = ok ? 9 : reader.fields_converted();
        if (ok) r.offset = static_cast<long>(in.offset_of(in.data()));
        result.reads.push_back(r);
        if (!ok) break;
    }
    result.clean = reader.clean_end();
    if (reader.entries_read() != result.reads.size() - 1) {
        result.reads.back().line = "entries_read() is " + std::to_string(reader.entries_read());
    }
    return result;
}

reading read_with_reader(const std::string& text, std::size_t capacity, api which, const kernel_set& kernels) {
    int fd = memfd_holding(text);
    reading result = read_with_reader(fd, capacity, which, kernels);
    close(fd);
    return result;
}

// Empty when the two readings agree; else what differs first.
std::string difference(const reading& want, const reading& got, api which) {
    std::size_t n = std::min(want.reads.size(), got.reads.size());
    for (std::size_t k = 0; k < n; ++k) {
        const one_read& w = want.reads[k];
        const one_read& g = got.reads[k];
        std::string where = "read " + std::to_string(k + 1) + ": ";
        if (w.converted != g.converted) {
            return where + "fscanf converts " + std::to_string(w.converted) + " fields, the reader " +
                   std::to_string(g.converted);
        }
        for (int i = 0; i < 9; ++i) {
            if (g.canonical && i >= 2) continue;  // only kind and time are converted
            if (field_bits(w.entry, i) != field_bits(g.entry, i)) {
                return where + "field " + cuekit::field_names[i] + ": fscanf " + describe_field(w.entry, i) +
                       ", the reader " + describe_field(g.entry, i);
            }
        }
        if (g.canonical && g.line != format_line(w.entry)) {
            return where + "canonical line " + shown(g.line) + " but write_entry gives " + shown(format_line(w.entry));
        }
        if (!g.canonical && !g.line.empty()) return where + g.line;
        if (which == api::entry && w.offset != g.offset) {
            return where + "fscanf leaves the stream at " + std::to_string(w.offset) + ", the reader at " +
                   std::to_string(g.offset);
        }
    }
    if (want.reads.size() != got.reads.size()) {
        return "fscanf makes " + std::to_string(want.reads.size()) + " reads, the reader " +
               std::to_string(got.reads.size());
    }
    if (want.clean != got.clean) return std::string("clean end: fscanf ") + (want.clean ? "yes" : "no") + ", the reader " + (got.clean ? "yes" : "no");
    return "";
}

// Compares the reader with fscanf on one text; returns false (after reporting) on a difference.
bool agrees_with_fscanf(const std::string& text, std::size_t capacity, api which) {
    reading want = read_with_fscanf(text);
    for (const kernel_set* kernels : kernel_sets()) {
        reading got = read_with_reader(text, capacity, which, *kernels);
        std::string diff = difference(want, got, which);
        if (diff.empty()) continue;
        ADD_FAILURE() << "input " << shown(text) << "\ncapacity " << capacity << ", " << api_name(which) << ", "
                      << kernels->name << " kernels\n"
                      << diff;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Generated texts

class text_maker {
public:
    explicit text_maker(uint64_t seed) : rng_(seed) {}

    int pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    std::string digits(int n, bool leading_zero_ok = true) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + (i == 0 && !leading_zero_ok ? 1 + pick(9) : pick(10)));
        return s;
    }

    std::string sign() {
        int r = pick(10);
        return r < 6 ? "" : r < 9 ? "-" : "+";
    }

    std::string integer() {
        std::string s = sign();
        int z = pick(100);
        if (z >= 80) s += std::string(static_cast<std::size_t>(z >= 95 ? 20 + pick(20) : 1 + pick(3)), '0');
        static const char* edges[] = {"2147483647", "2147483648", "2147483649", "4294967295", "4294967296",
                                      "9999999999", "0",          "99999999999999999999"};
        int form = pick(10);
        if (form < 4) return s + std::to_string(pick(1000));
        if (form < 8) return s + digits(1 + pick(10), false);
        return s + edges[pick(8)];
    }

    double random_double() {
        // All magnitudes, subnormals, infinities and NaNs included.
        return std::bit_cast<double>(rng_());
    }

    std::string printed(const char* format, double v) {
        char text[512];
        std::snprintf(text, sizeof text, format, v);
        return text;
    }

    std::string case_mixed(const char* word) {
        std::string s;
        for (const char* p = word; *p; ++p) s += static_cast<char>(chance(50) ? *p - 32 : *p);
        return s;
    }

    std::string special() {
        static const char* words[] = {"inf", "infinity", "nan", "i", "in", "infi", "infin", "infinit", "n", "na",
                                      "nan(", "nan()", "nan(123)", "infinityy", "nanx", "infx"};
        return sign() + case_mixed(words[pick(16)]);
    }

    std::string exponent(char letter) {
        std::string s(1, chance(50) ? letter : static_cast<char>(letter - 32));
        int r = pick(10);
        if (r < 2) s += sign();
        else s += r < 5 ? "-" : r < 7 ? "+" : "";
        int form = pick(10);
        if (form < 2) return s;  // dangling
        if (form < 8) return s + digits(1 + pick(3));
        static const char* large[] = {"308", "309", "310", "320", "323", "324", "325", "400", "99999", "999999999999999999999"};
        return s + large[pick(10)];
    }

    std::string decimal() {
        std::string s = sign() + digits(pick(4) == 0 ? pick(25) : pick(4));
        if (chance(70)) s += "." + digits(pick(4) == 0 ? pick(25) : pick(8));
        if (chance(35)) s += exponent('e');
        return s;
    }

    std::string hex() {
        std::string s = sign() + (chance(50) ? "0x" : "0X");
        const char* hexdigits = "0123456789abcdefABCDEF";
        int n = pick(4) == 0 ? pick(22) : pick(5);
        for (int i = 0; i < n; ++i) s += hexdigits[pick(22)];
        if (chance(50)) {
            s += '.';
            n = pick(4) == 0 ? pick(22) : pick(5);
            for (int i = 0; i < n; ++i) s += hexdigits[pick(22)];
        }
        if (chance(50)) s += exponent('p');
        return s;
    }

    // The exact decimal text of the point halfway between two neighbouring
    // doubles, and texts just beside it, far beyond the digits strtod needs.
    std::string near_halfway() {
        double d;
        do d = std::fabs(random_double()); while (!std::isfinite(d) || d == 0 || std::nextafter(d, HUGE_VAL) == HUGE_VAL);
        long double mid = (static_cast<long double>(d) + std::nextafter(d, HUGE_VAL)) / 2;
        static char text[1400];
        std::snprintf(text, sizeof text, "%.1100Le", mid);
        std::string s(text);
        std::size_t e = s.find('e');
        std::string mantissa = s.substr(0, e), exp = s.substr(e);
        while (mantissa.back() == '0') mantissa.pop_back();
        switch (pick(5)) {
            case 0: break;                                                        // the tie itself
            case 1: mantissa += "1"; break;                                       // just above
            case 2: mantissa += std::string(static_cast<std::size_t>(400 + pick(800)), '0') + "1"; break;  // above, far out
            case 3: mantissa = mantissa.substr(0, std::max<std::size_t>(3, mantissa.size() - 1 - static_cast<std::size_t>(pick(3)))); break;  // below
            default: mantissa += std::string(static_cast<std::size_t>(pick(900)), '0'); break;
        }
        return (chance(30) ? "-" : "") + mantissa + exp;
    }

    // Up to 19 significant digits of such a halfway point, at magnitudes where
    // the digits and the power of ten are still exact in 64 bits.
    std::string near_halfway_short() {
        double d = std::ldexp(1.0 + static_cast<double>(rng_() >> 12) * 0x1p-52, pick(150) - 60);
        long double mid = (static_cast<long double>(d) + std::nextafter(d, HUGE_VAL)) / 2;
        char text[64];
        std::snprintf(text, sizeof text, "%.*Le", 15 + pick(4), mid);
        return (chance(30) ? "-" : "") + std::string(text);
    }

    std::string garbage() {
        static const char alphabet[] = "+-.eEpPxX0123456789abcdefinINaAtTyY()_,;";
        std::string s;
        int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) {
            s += chance(85) ? alphabet[pick(sizeof alphabet - 1)] : static_cast<char>(pick(256));
        }
        return s;
    }

    std::string real() {
        int form = pick(100);
        if (form < 15) return printed("%f", (chance(50) ? -1 : 1) * std::ldexp(static_cast<double>(rng_() >> 11), -53 + pick(85)));
        if (form < 25) return printed(chance(50) ? "%.17g" : "%.6g", random_double());
        if (form < 32) return printed(chance(50) ? "%a" : "%A", random_double());
        if (form < 55) return decimal();
        if (form < 63) return hex();
        if (form < 71) return special();
        if (form < 74) return near_halfway();
        if (form < 76) return near_halfway_short();
        if (form < 80) return sign() + digits(20 + pick(1200));
        if (form < 93) return integer();
        return garbage();
    }

    std::string field(int i) {
        if (integer_field(i)) {
            int form = pick(100);
            return form < 86 ? integer() : form < 95 ? real() : garbage();
        }
        return real();
    }

    std::string space() {
        int form = pick(100);
        if (form < 60) return " ";
        if (form < 72) return "\n";
        if (form < 76) return "";  // numbers glued together
        static const char blanks[] = " \t\n\v\f\r";
        std::string s;
        int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) s += blanks[pick(6)];
        return s;
    }

    // What the writer prints for random fields; `short_line` keeps most lines
    // within 64 bytes, as a run matcher takes them.
    std::string canonical_line(bool short_line = false) {
        script_entry e;
        for (int i = 0; i < 9; ++i) {
            if (integer_field(i)) {
                uint32_t small = static_cast<uint32_t>(short_line ? rng_() % 1000 : rng_() % 20000);
                int_field(e, i) = static_cast<int32_t>(chance(short_line ? 95 : 80) ? small : static_cast<uint32_t>(rng_()));
                if (short_line && chance(30)) int_field(e, i) = -int_field(e, i) / 2;
            } else {
                // Below 2^29, so under 10^9; the smallest print as (-)0.000000.
                int scale = short_line && chance(95) ? -73 + pick(25) : -73 + pick(50);
                real_field(e, i) = (chance(50) ? -1.0 : 1.0) * std::ldexp(static_cast<double>(rng_() >> 11), scale);
            }
        }
        return format_line(e);
    }

    std::string entry() {
        if (chance(25)) return canonical_line();
        std::string s;
        for (int i = 0; i < 9; ++i) s += space() + field(i);
        int end = pick(10);
        return s + (end < 6 ? "\n" : end < 8 ? "\r\n" : space());
    }

    // Numbers of the shapes most text holds: short integers, reals with a few
    // decimals or a short exponent.
    std::string simple_field(int i) {
        if (integer_field(i)) return sign() + std::to_string(pick(100000));
        double v = std::ldexp(static_cast<double>(rng_() >> 11), -53 + pick(20));
        static const char* formats[] = {"%.1f", "%.6f", "%.9f", "%.17g", "%.3e", "%g"};
        return sign() + printed(formats[pick(6)], v);
    }

    // Entries where now and then one number touches the next: where one ends
    // and the next begins is then the library's to decide, not the blanks'.
    std::string glued_text() {
        std::string s;
        while (s.size() < 300) {
            for (int i = 0; i < 9; ++i) {
                if (!s.empty()) s += chance(6) ? "" : chance(80) ? " " : space();
                if (chance(6)) s += "-+.eEx"[pick(6)];
                s += chance(90) ? simple_field(i) : field(i);
            }
            s += chance(50) ? "\n" : "";
        }
        return s;
    }

    std::string text() {
        std::string s;
        int n = pick(4);
        for (int i = 0; i < n; ++i) s += entry();
        if (chance(10)) s += garbage();
        if (chance(20) && !s.empty()) s.resize(static_cast<std::size_t>(pick(static_cast<int>(s.size()))));
        return s;
    }

private:
    std::mt19937_64 rng_;
};

// ---------------------------------------------------------------------------

TEST(ReaderDifferential, AgreesWithFscanfOnGeneratedTexts) {
    text_maker maker(20240611);
    int cases = 20000 * sweep_factor();
    int failures = 0;
    for (int k = 0; k < cases && failures < 10; ++k) {
        std::string text = maker.text();
        std::size_t capacity = capacities[static_cast<std::size_t>(k) % std::size(capacities)];
        if (!agrees_with_fscanf(text, capacity, api_for(k))) ++failures;
    }
}

// Texts of many entries, so that entries meet the window's end in every way.
TEST(ReaderDifferential, AgreesWithFscanfOnLongTexts) {
    text_maker maker(77);
    int cases = 40 * sweep_factor();
    int failures = 0;
    for (int k = 0; k < cases && failures < 5; ++k) {
        std::string text;
        while (text.size() < 40000) text += maker.entry();
        for (std::size_t capacity : {std::size_t{61}, std::size_t{4096}, std::size_t{1} << 20}) {
            if (!agrees_with_fscanf(text, capacity, api_for(k))) ++failures;
        }
    }
}

TEST(ReaderDifferential, AgreesWithFscanfOnNumbersWrittenTogether) {
    text_maker maker(1066);
    int cases = 4000 * sweep_factor();
    for (int k = 0; k < cases; ++k) {
        std::string text = maker.glued_text();
        std::size_t capacity = k % 3 == 0 ? 4096 : std::size_t{1} << 20;
        if (!agrees_with_fscanf(text, capacity, api_for(k))) return;
    }
}

// Reals of up to 19 digits next to halfway points: where a fast conversion
// would round twice.
TEST(ReaderDifferential, ShortRealsNextToHalfwayPoints) {
    text_maker maker(4242);
    int cases = 20000 * sweep_factor();
    for (int k = 0; k < cases; ++k) {
        std::string text = "1 2 3 4 5 " + maker.near_halfway_short() + " " + maker.near_halfway_short() + " " +
                           maker.near_halfway_short() + " 9\n";
        if (!agrees_with_fscanf(text, 4096, api::entry)) return;
    }
}

// The reading rules worth naming, each checked against fscanf and cut short at
// every position.
const std::string crafted_texts[] = {
    "",
    " \t\n\v\f\r ",
    "1 250 40 35 -35 -0.785398 0.300000 0.310000 1\n",
    "1 250 40 35 -35 -0.785398 0.300000 0.310000 1",                // no final line feed
    "1 2 3 4 5 6 7 8 9 10\n1 2 3 4 5 6 7 8\n",                      // ten then eight
    "1 2 3 4 5 6 7 8\n9\n",                                          // the ninth on the next line
    "1 150.5 3 4 5 6 7 8 9\n",                                      // a real in an integer field
    "1 2 3 4 5 .5 -.5 +.5 1\r\n1 2 3 4 5 5. 1e 1E+ 1\r\n",
    "5-3 1 2 3 1e5e3 0x1p nan( 1",
    "1 2 3 4 5 nan(1) 2 3 4",
    "1 2 3 4 5 6 infinit 8 9",
    "1 2 3 4 5 6 7 8 9 word",
    "+5 007 -0 -0000002147483648 2147483647 1e3 0.3000004 -0.0000004 +0",
    "1 2 3 4 5 0x 1 2 3", "1 2 3 4 5 0x. 0X.P 0x1.8p1 4", "1 2 3 4 5 -0x.p1 0xp1 3 4",
    "1 2 3 4 5 INF -Infinity NaN 9", "1 2 3 4 5 -nan +inf nanx 9", "1 2 3 4 5 1e-+5 1e+-5 1e5.5 9",
    "1 2 3 4 5 4.9e-324 2.4703282292062327e-324 2.4703282292062328e-324 9",
    "1 2 3 4 5 1.7976931348623157e308 1.7976931348623159e308 1e309 9",
    "1 2 3 4 5 0x1.fffffffffffff8p1023 2 3 4",
    "1 2 3 4 5 9007199254740993 9007199254740993000000000000000000001 2 3",
    "2147483648 2 3 4 5 6 7 8 9", "-2147483649 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8 00000000000000000004294967296",
    std::string("1 2\0003 4 5 6 7 8 9", 17),
    "0x10 2 3 4 5 6 7 8 9",
    "1\v2\f3\r4\t5\n6 7 8 9 1 2 3 4 5 6 7 8 9\n\n\n",
};

TEST(ReaderDifferential, CraftedTextsAndEveryPrefix) {
    for (const std::string& text : crafted_texts) {
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::string prefix = text.substr(0, cut);
            for (std::size_t capacity : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 20}) {
                for (api which : {api::entry, api::line, api::run}) {
                    if (!agrees_with_fscanf(prefix, capacity, which)) return;
                }
            }
        }
    }
}

TEST(ReaderDifferential, GeneratedTextsCutAtEveryPosition) {
    text_maker maker(5150);
    int cases = 60 * sweep_factor();
    for (int k = 0; k < cases; ++k) {
        std::string text = maker.entry() + maker.entry();
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::size_t capacity = capacities[(static_cast<std::size_t>(k) + cut) % std::size(capacities)];
            if (!agrees_with_fscanf(text.substr(0, cut), capacity, api_for(static_cast<int>(cut)))) return;
        }
    }
}

// Untidy text of the kind people and other tools write: signs, leading zeros,
// tabs and runs of blanks, CR-LF, blank lines, entries split across lines,
// reals with many digits or an E exponent, next to the bounds of the exact
// fast conversions (19 digits; powers of ten to 22 and 27) and of the range.
std::string messy_int(text_maker& m) {
    std::string s = m.chance(30) ? (m.chance(50) ? "+" : "-") : "";
    if (m.chance(30)) s += std::string(static_cast<std::size_t>(1 + m.pick(10)), '0');
    if (m.chance(1)) return s + (m.chance(80) ? "2147483647" : "2147483648");
    return s + std::to_string(m.pick(m.chance(70) ? 100 : 100000));
}

std::string messy_real(text_maker& m) {
    std::string sign = m.chance(30) ? (m.chance(50) ? "+" : "-") : "";
    double v = std::ldexp(static_cast<double>(m.pick(1 << 30)), -30 + m.pick(40));
    int form = m.pick(100);
    if (form < 45) {
        std::string format = "%." + std::to_string(form < 30 ? m.pick(10) : 5 + m.pick(8)) + (form < 30 ? "f" : m.chance(50) ? "E" : "e");
        return sign + m.printed(format.c_str(), v);
    }
    if (form < 60) {
        // 15 to 20 significant digits, the point anywhere among them.
        std::string digits = m.digits(15 + m.pick(6), false);
        std::size_t point = static_cast<std::size_t>(m.pick(static_cast<int>(digits.size()) + 1));
        return sign + (m.chance(30) ? "0" : "") + digits.substr(0, point) + "." + digits.substr(point);
    }
    if (form < 80) {
        // A power of ten just inside or outside the exact ranges.
        static const int scales[] = {-29, -28, -27, -26, -23, -22, -21, 0, 21, 22, 23, 26, 27, 28, 29};
        std::string digits = m.digits(1 + m.pick(19), false);
        int scale = scales[m.pick(static_cast<int>(std::size(scales)))];
        int fraction = m.pick(static_cast<int>(digits.size()) + 1);
        std::string mantissa = digits.substr(0, digits.size() - static_cast<std::size_t>(fraction)) + "." +
                               digits.substr(digits.size() - static_cast<std::size_t>(fraction));
        return sign + mantissa + (m.chance(50) ? "E" : "e") + std::to_string(scale + fraction);
    }
    if (form < 92) return m.near_halfway_short();
    if (form < 99 || m.chance(80)) return sign + (m.chance(50) ? "0" : "") + std::to_string(m.pick(1000));
    static const char* edges[] = {"4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
                                  "2.2250738585072011e-308", "1e-400", "1.7976931348623157e308",
                                  "1.7976931348623158e308", "1.7976931348623159e308", "1e400"};
    return sign + edges[m.pick(static_cast<int>(std::size(edges)))];
}

std::string messy_blank(text_maker& m) {
    static const char* blanks[] = {" ", " ", " ", "\t", "  ", " \t ", "\t\t", "\r\n", "\n", "\n\n", "   \t  "};
    return blanks[m.pick(static_cast<int>(std::size(blanks)))];
}

std::string messy_text(text_maker& m, std::size_t size) {
    std::string s;
    while (s.size() < size) {
        for (int i = 0; i < 9; ++i) {
            if (i > 0) s += messy_blank(m);
            s += integer_field(i) ? messy_int(m) : messy_real(m);
        }
        s += m.chance(60) ? "\n" : m.chance(50) ? " \r\n" : "\n\n";
    }
    return s;
}

// Many such entries, shifted by every number of leading blanks so that token
// edges fall on every offset of the reader's window and its word boundaries.
TEST(ReaderDifferential, AgreesWithFscanfOnMessyTexts) {
    text_maker maker(31337);
    int cases = 1024 * sweep_factor();
    for (int k = 0; k < cases; ++k) {
        std::string text = std::string(static_cast<std::size_t>(k % 128), k % 3 == 0 ? '\t' : ' ') + messy_text(maker, 6000);
        std::size_t capacity = k % 4 == 0 ? 4096 : k % 4 == 1 ? 200 : std::size_t{1} << 20;
        if (!agrees_with_fscanf(text, capacity, k % 2 == 0 ? api::entry : api::line)) return;
    }
}

// Entries whose ninth number, the blanks after it or the next entry's start
// fall on every byte around and past the 96th of the entry: the token split
// looks at the last bytes of its reach only when the first do not hold an
// entry, and its edges must be the same either way.
TEST(ReaderDifferential, AgreesWithFscanfOnLongSpreadEntries) {
    for (std::size_t before_ninth = 0; before_ninth < 70; ++before_ninth) {
        std::string text;
        for (std::size_t after_ninth = 0; after_ninth < 40; after_ninth += 3) {
            text += "1 -2 +3 04 5 6.5 -7.25e+01 0.125" + std::string(before_ninth, ' ') + " 9" +
                    std::string(after_ninth, after_ninth % 2 == 0 ? ' ' : '\t') + "\n";
        }
        for (std::size_t capacity : {std::size_t{4096}, std::size_t{1} << 20}) {
            for (api way : {api::entry, api::line}) {
                if (!agrees_with_fscanf(text, capacity, way)) return;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The token split and the line count, variant by variant, against byte loops.

bool space_byte(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What every splitter must find in the reach at p: the edges, byte by byte.
struct split_answer {
    bool ok;
    unsigned edges[19];  // the first 18 when ok, and the 19th (or the reach) as next
};

split_answer split_by_bytes(const char* p) {
    split_answer a{};
    unsigned n = 0;
    bool before = true;  // the byte before p counts as white space
    for (unsigned i = 0; i < cuekit::detail::split_reach && n < 19; ++i) {
        bool space = space_byte(static_cast<unsigned char>(p[i]));
        if (space != before) a.edges[n++] = i;
        before = space;
    }
    a.ok = n >= 18;
    if (n < 19) a.edges[18] = static_cast<unsigned>(cuekit::detail::split_reach);
    return a;
}

// Empty when every variant agrees with the byte loop on the reach at p.
std::string split_difference(const char* p) {
    split_answer want = split_by_bytes(p);
    for (const kernel_set* kernels : kernel_sets()) {
        cuekit::detail::token_spans spans;
        unsigned next = kernels->split_tokens(p, spans);
        bool ok = next != 0;
        auto where = [&] { return std::string(kernels->name) + " split of " + shown(std::string(p, cuekit::detail::split_reach)) + ": "; };
        if (ok != want.ok) return where() + (ok ? "an entry where there is none" : "no entry where there is one");
        if (!ok) continue;
        for (int i = 0; i < 9; ++i) {
            if (spans.begin(i) != want.edges[2 * i] || spans.end(i) != want.edges[2 * i + 1]) {
                return where() + "token " + std::to_string(i) + " at [" + std::to_string(spans.begin(i)) + ", " +
                       std::to_string(spans.end(i)) + "), not [" + std::to_string(want.edges[2 * i]) + ", " +
                       std::to_string(want.edges[2 * i + 1]) + ")";
            }
        }
        if (next != want.edges[18] || spans.next() != want.edges[18]) {
            return where() + "next at " + std::to_string(next) + " (spans say " + std::to_string(spans.next()) +
                   "), not " + std::to_string(want.edges[18]);
        }
    }
    return "";
}

// Buffers with the reach and the slack after it readable, as in the reader's window.
struct reach_buffer {
    char bytes[2 * cuekit::detail::split_reach];
    explicit reach_buffer(const std::string& text) {
        std::memset(bytes, 'z', sizeof bytes);
        std::memcpy(bytes, text.data(), std::min(text.size(), sizeof bytes));
    }
};

// Each kind of white space, and the bytes next to them that are not, at every
// position of the reach (but the first, which a split never starts on) of
// entries whose nine numbers and the start of the next end early, in the last
// 32 bytes, and past the reach.
TEST(TokenSplit, EveryVariantFindsTheEdgesOfEveryByte) {
    const std::string entries[] = {
        "1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 "
        "1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7",
        "12345 -2 +3 04 5 6.5 -7.25e+01 0.125" + std::string(50, ' ') + "9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8",
        "12345678901 22222222222 3 4 5 66666666666.666 77777777777.77 88888888888.8888 99999999999\t\t\t\t 1 " +
            std::string(16, 'x'),
        "1" + std::string(60, '0') + " 2 3 4 5 6 7 8 " + std::string(46, '9') + " 1 2",
        "1 2 3 4 5 6 7 8" + std::string(111, '\t') + "9 1",
    };
    const unsigned char bytes[] = {' ', '\t', '\n', '\v', '\f', '\r', 0x00, 0x08, 0x0E, 0x10, 0x19, 0x1D, 0x1F, 0x21,
                                   0x29, 0x2D, 0x30, 0x7F, 0x80, 0x89, 0x8A, 0xA0, 0xC0, 0xFF};
    for (const std::string& entry : entries) {
        reach_buffer plain(entry);
        std::string diff = split_difference(plain.bytes);
        ASSERT_EQ(diff, "");
        for (std::size_t at = 1; at < cuekit::detail::split_reach + 8; ++at) {
            for (unsigned char b : bytes) {
                reach_buffer changed(entry);
                changed.bytes[at] = static_cast<char>(b);
                diff = split_difference(changed.bytes);
                ASSERT_EQ(diff, "") << "byte 0x" << std::hex << int{b} << std::dec << " at " << at;
            }
        }
    }
}

// Random tokens and blank runs, with the 18th and 19th edges anywhere in the
// reach and beyond it.
TEST(TokenSplit, EveryVariantAgreesOnRandomLayouts) {
    std::mt19937_64 rng(8128);
    const char token_bytes[] = "0123456789+-.eEx\x01\x7f\x80\xff";
    const char blank_bytes[] = " \t\n\v\f\r";
    int cases = 200000 * sweep_factor();
    for (int k = 0; k < cases; ++k) {
        std::string text;
        unsigned longest = 1 + static_cast<unsigned>(rng() % 16);
        while (text.size() < 2 * cuekit::detail::split_reach) {
            for (unsigned n = 1 + static_cast<unsigned>(rng() % longest); n > 0; --n) {
                text += token_bytes[rng() % (sizeof token_bytes - 1)];
            }
            for (unsigned n = 1 + static_cast<unsigned>(rng() % longest); n > 0; --n) {
                text += blank_bytes[rng() % (sizeof blank_bytes - 1)];
            }
        }
        reach_buffer buffer(text);
        std::string diff = split_difference(buffer.bytes);
        ASSERT_EQ(diff, "") << "case " << k;
    }
}

// Line feeds at every offset of a vector and in runs that fill the lanes'
// counts, and the bytes that differ from one in a single bit.
TEST(NewlineCount, EveryVariantCountsWhatALoopCounts) {
    std::mt19937_64 rng(1729);
    std::vector<char> text(70000);
    auto check = [&](std::size_t from, std::size_t to) {
        auto want = static_cast<uint64_t>(std::count(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(to), '\n'));
        for (const kernel_set* kernels : kernel_sets()) {
            uint64_t got = kernels->count_newlines(text.data() + from, text.data() + to);
            if (got != want) {
                ADD_FAILURE() << kernels->name << " counts " << got << " line feeds in [" << from << ", " << to << "), not " << want;
                return false;
            }
        }
        return true;
    };
    const char lookalikes[] = {'\n', '\n', '\n', 0x0B, 0x08, 0x1A, 0x2A, 0x4A, static_cast<char>(0x8A), 0x0E, 0x02};
    for (int density : {0, 1, 10, 50, 100}) {
        for (char& c : text) {
            c = static_cast<int>(rng() % 100) < density ? lookalikes[rng() % sizeof lookalikes] : static_cast<char>(rng() % 256 | 0x40);
        }
        for (std::size_t from = 0; from < 64; ++from) {
            for (std::size_t length = 0; length < 300; ++length) {
                if (!check(from, from + length)) return;
            }
        }
        for (std::size_t to : {std::size_t{16319}, std::size_t{16320}, std::size_t{16321}, std::size_t{32703}, std::size_t{70000}}) {
            if (!check(0, to) || !check(7, to)) return;
        }
    }
    std::fill(text.begin(), text.end(), '\n');
    for (std::size_t to : {std::size_t{4079}, std::size_t{4080}, std::size_t{16320}, std::size_t{16321}, std::size_t{70000}}) {
        if (!check(0, to) || !check(3, to)) return;
    }
}

// ---------------------------------------------------------------------------
// The canonical line: reported only where copying the text is exact.

// A canonical line with one field's text replaced, or one byte of its layout
// added (seven and two in ten), or as the writer printed it.
std::string near_canonical_line(text_maker& maker) {
    static const char* replacements[] = {"+5", "05", "-0", "00", "2147483648", "-2147483648", "-2147483649",
                                         "2147483647", "4294967296", "9999999999", "-0000000001", "1000000000",
                                         "1.0000000", "1.00000", "-0.000000", "0.000000", "00.000000", ".500000",
                                         "1000000000.000000", "999999999.999999", "-999999999.999999", "1e5",
                                         "0x1p1", "inf", "12345678", "123456789", "1234567890", "-1234567890.000000",
                                         "0.5", "5.", "1.000000\t", "1.000000\r", "-", "--1", "1-"};
    std::string line = maker.canonical_line();
    int mutation = maker.pick(10);
    if (mutation < 7) {
        std::vector<std::size_t> starts{0};
        for (std::size_t i = 0; i < line.size(); ++i) if (line[i] == ' ') starts.push_back(i + 1);
        std::size_t f = static_cast<std::size_t>(maker.pick(9));
        std::size_t end = f + 1 < starts.size() ? starts[f + 1] - 1 : line.size() - 1;
        line = line.substr(0, starts[f]) + replacements[maker.pick(std::size(replacements))] + line.substr(end);
    } else if (mutation < 9) {
        std::size_t at = static_cast<std::size_t>(maker.pick(static_cast<int>(line.size())));
        static const char bytes[] = " \t\r\n-+.0x";
        line.insert(at, 1, bytes[maker.pick(10)]);
    }
    return line;
}

TEST(ReaderCanonicalLine, CopyEqualsWriteEntryForNearCanonicalLines) {
    text_maker maker(31337);
    int cases = 20000 * sweep_factor();
    int canonical_seen = 0;
    for (int k = 0; k < cases; ++k) {
        std::string text = near_canonical_line(maker) + maker.canonical_line();
        reading got = read_with_reader(text, 4096, api::line, cuekit::detail::active_kernels());
        if (!got.reads.empty() && got.reads[0].canonical) ++canonical_seen;
        if (!agrees_with_fscanf(text, 4096, k % 2 == 0 ? api::line : api::run)) return;
    }
    // The fast path must actually be taken: a tenth of the lines are left as
    // the writer printed them, and some replacements are canonical too.
    EXPECT_GT(canonical_seen, cases / 8);
}

TEST(ReaderCanonicalLine, WhatTheWriterPrintsIsCanonical) {
    text_maker maker(99);
    std::string text;
    std::vector<std::string> lines;
    for (int k = 0; k < 3000; ++k) {
        lines.push_back(maker.canonical_line());
        text += lines.back();
    }
    lines.push_back("-2147483648 2147483647 0 -1 1 -0.000000 999999999.999999 -999999999.999999 -2147483648\n");
    text += lines.back();
    int fd = memfd_holding(text);
    input_stream in(fd);
    entry_reader reader(in);
    script_entry e;
    canonical_line line;
    for (const std::string& want : lines) {
        ASSERT_EQ(read_entry_line(reader, e, line), read_outcome::canonical) << shown(want);
        ASSERT_EQ(std::string(line.begin, line.end), want);
        std::string prefix(line.begin, line.time_begin), time(line.time_begin, line.time_end);
        EXPECT_EQ(prefix + time + std::string(line.time_end, line.end), want);
        EXPECT_EQ(time, std::to_string(e.time));
        EXPECT_EQ(prefix, std::to_string(e.kind) + " ");
    }
    EXPECT_EQ(read_entry_line(reader, e, line), read_outcome::failed);
    EXPECT_TRUE(reader.clean_end());
    close(fd);
}

// ---------------------------------------------------------------------------
// Runs of canonical lines, read many at a time.

// One line of a run's text: mostly canonical, now and then a line that breaks
// the run (a near miss, CR-LF, a NUL, a blank line, white space of other
// kinds, a messy entry, a line too long for one block) or an entry split
// across lines.
std::string run_line(text_maker& maker) {
    int form = maker.pick(100);
    if (form < 80) return maker.canonical_line(true);
    if (form < 88) return near_canonical_line(maker);
    std::string line = maker.canonical_line();
    switch (form) {
        case 88: return line.insert(line.size() - 1, "\r");
        case 89: return line.insert(static_cast<std::size_t>(maker.pick(static_cast<int>(line.size()))), 1, '\0');
        case 90: return "\n" + line;
        case 91: return line + " \t";
        case 92: return maker.entry();
        case 93: return "-2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -999999999.999999 "
                        "-999999999.999999 -999999999.999999 -2147483648\n";
        case 94: return "1 2147483647 2147483647 2147483647 2147483647 0.000000 0.000000 0.000000 2147483647\n";
        case 95: return "1 2147483648 3 4 5 0.000000 0.000000 0.000000 9\n";
        case 96: return "-1 -2147483649 3 4 5 0.000000 0.000000 0.000000 9\n";
        case 97: return line.replace(line.size() - 1, 1, " ");  // the next entry starts on this line
        default: return line;
    }
}

TEST(ReaderCanonicalRun, AgreesWithFscanfOnRunsBrokenAnywhere) {
    text_maker maker(60606);
    constexpr std::size_t run_capacities[] = {1, 7, 61, 64, 100, 1000, 4096, 20000, std::size_t{1} << 20};
    int cases = 2000 * sweep_factor();
    int failures = 0;
    for (int k = 0; k < cases && failures < 5; ++k) {
        std::string text;
        int lines = 1 + maker.pick(maker.chance(20) ? 1500 : 60);
        for (int i = 0; i < lines; ++i) text += run_line(maker);
        if (maker.chance(20)) text += maker.garbage();
        if (maker.chance(20)) text.resize(static_cast<std::size_t>(maker.pick(static_cast<int>(text.size()) + 1)));
        std::size_t capacity = run_capacities[static_cast<std::size_t>(k) % std::size(run_capacities)];
        if (!agrees_with_fscanf(text, capacity, k % 4 == 0 ? api::line : api::run)) ++failures;
    }
}

TEST(ReaderCanonicalRun, TheWritersLinesComeInFullRuns) {
    text_maker maker(2718);
    std::string text;
    std::size_t lines = 5000;
    for (std::size_t k = 0; k < lines; ++k) {
        script_entry e{static_cast<int32_t>(k % 30), static_cast<int32_t>(k * 7) - 9000, 1, -2, 3, -0.5 * static_cast<double>(k),
                       0.25, 1e-7, static_cast<int32_t>(k % 2)};
        text += format_line(e);
    }
    int fd = memfd_holding(text);
    input_stream in(fd);
    entry_reader reader(in);
    auto run = std::make_unique<cuekit::canonical_run>();
    script_entry e;
    std::size_t seen = 0, reads = 0, full = 0;
    std::string copied;
    while (read_entry_run(reader, e, *run) == read_outcome::canonical) {
        ++reads;
        full += run->count == cuekit::canonical_run::capacity;
        copied.append(run->begin, run->begin + run->lines[run->count - 1].end);
        for (std::size_t k = 0; k < run->count; ++k, ++seen) {
            ASSERT_EQ(run->lines[k].kind, static_cast<int32_t>(seen % 30));
            ASSERT_EQ(run->lines[k].time, static_cast<int32_t>(seen * 7) - 9000);
        }
    }
    EXPECT_EQ(seen, lines);
    EXPECT_EQ(copied, text);
    EXPECT_TRUE(reader.clean_end());
    EXPECT_EQ(reader.entries_read(), lines);
    // Only the refills of the window break a run before its capacity.
    EXPECT_GE(full, lines / cuekit::canonical_run::capacity - 2);
    EXPECT_LE(reads, lines / cuekit::canonical_run::capacity + 4);
    close(fd);
}

// An exact search over a pipe whose reads stop short (a wait hook, as the
// filters have), fed a few bytes at a time: every line that begins a line and
// is canonical comes out canonical, wherever the pieces cut it, and nothing
// else does; the entries are those of a quick search.
TEST(ReaderCanonicalRun, AnExactSearchFindsEveryCanonicalLine) {
    const std::string line = "1 250 40 35 -35 -0.785398 0.300000 0.310000 1\n";
    const std::string messy = "2 -7 0 0 0 +0.5 0.3 0.31 1\n";
    const std::string cut = line.substr(0, line.size() - 1);
    std::string text;
    std::size_t expected = 0;
    for (int i = 0; i < 60; ++i) {
        text += messy + messy + messy + messy + messy + line + line;  // past the quick search's skipping
        text += cut + " " + line;                                     // the second does not begin its line
        text += "  " + line + cut + "\r\n";                           // nor this one; CR-LF is not the form
        expected += 2;
    }
    for (bool whole_runs : {false, true}) {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        std::thread writer([&text, fd = fds[1]] {
            for (std::size_t at = 0; at < text.size(); at += 13) {
                std::size_t n = std::min<std::size_t>(13, text.size() - at);
                if (::write(fd, text.data() + at, n) != static_cast<ssize_t>(n)) break;
                usleep(20);
            }
            close(fd);
        });
        input_stream in(fds[0]);
        in.on_wait([](void*) { return true; }, nullptr);
        entry_reader reader(in, cuekit::canonical_search::exact);
        auto run = std::make_unique<cuekit::canonical_run>();
        canonical_line where;
        script_entry e;
        std::size_t canonical = 0, entries = 0;
        for (;;) {
            read_outcome r = whole_runs ? read_entry_run(reader, e, *run) : read_entry_line(reader, e, where);
            if (r == read_outcome::failed) break;
            std::size_t n = r == read_outcome::canonical && whole_runs ? run->count : 1;
            canonical += r == read_outcome::canonical ? n : 0;
            entries += n;
        }
        writer.join();
        close(fds[0]);
        EXPECT_TRUE(reader.clean_end());
        EXPECT_EQ(entries, 60u * 11) << (whole_runs ? "runs" : "lines");
        EXPECT_EQ(canonical, expected) << (whole_runs ? "runs" : "lines");
    }
}

TEST(ReaderCanonicalLine, OnlyKindAndTimeAreConverted) {
    int fd = memfd_holding("7 8 9 10 11 1.000000 2.000000 3.000000 12\n");
    input_stream in(fd);
    entry_reader reader(in);
    script_entry e = untouched_entry();
    canonical_line line;
    ASSERT_EQ(read_entry_line(reader, e, line), read_outcome::canonical);
    EXPECT_EQ(e.kind, 7);
    EXPECT_EQ(e.time, 8);
    for (int i = 2; i < 9; ++i) EXPECT_EQ(field_bits(e, i), field_bits(untouched_entry(), i)) << i;
    close(fd);
}

// The matcher that checks a line with masks, the whole line at once, against
// the one that walks it byte by byte, on lines near the canonical form, with
// stray text after the '\0' that ends the data.
// Lines near the canonical form, for the matchers: numbers of every length
// about the limits, stray points, blanks and bytes.
std::string near_miss_line(text_maker& maker) {
    auto digits_text = [&](int n) {
        std::string d;
        for (int i = 0; i < n; ++i) d += static_cast<char>('0' + (i == 0 && maker.chance(80) ? 1 + maker.pick(9) : maker.pick(10)));
        return d;
    };
    auto int_text = [&] {
        int form = maker.pick(20);
        if (form == 0) return std::string(maker.chance(50) ? "-0" : "0");
        if (form == 1) return std::string(maker.chance(50) ? "2147483648" : "-2147483649");
        if (form == 2) return std::string(maker.chance(50) ? "2147483647" : "-2147483648");
        return (maker.chance(30) ? "-" : "") + digits_text(1 + maker.pick(form == 3 ? 12 : 5));
    };
    auto real_text = [&] {
        std::string r = (maker.chance(30) ? "-" : "") + digits_text(maker.pick(20) == 0 ? maker.pick(12) : 1 + maker.pick(3));
        if (maker.pick(10) == 0) return r;  // short, and without a point of its own
        if (maker.chance(95)) r += ".";
        r += digits_text(maker.pick(10) == 0 ? 4 + maker.pick(5) : 6);
        // Two points, which a short real after this one must not take for its own.
        std::size_t back = static_cast<std::size_t>(1 + maker.pick(6));
        if (maker.pick(8) == 0 && back < r.size()) r.insert(r.size() - back, ".");
        return r;
    };
    auto random_line = [&] {
        std::string line;
        int fields = maker.pick(30) == 0 ? 8 + 2 * maker.pick(2) : 9;
        for (int i = 0; i < fields; ++i) {
            if (i > 0) line += maker.pick(40) == 0 ? (maker.chance(50) ? "\t" : "  ") : " ";
            line += (i >= 5 && i <= 7) != (maker.pick(40) == 0) ? real_text() : int_text();
        }
        int ending = maker.pick(40);
        line += ending == 0 ? " \n" : ending == 1 ? "" : "\n";
        if (maker.pick(40) == 0) line[static_cast<std::size_t>(maker.pick(static_cast<int>(line.size())))] = "x+-.0 \n"[maker.pick(7)];
        return line;
    };
    return random_line();
}

TEST(ReaderCanonicalLine, EveryKernelSetsLineMatcherAgreesWithTheByteMatcher) {
    text_maker maker(8086);
    const char junk[] = "0123456789 -.\n\t";
    const char* const crafted[] = {
        "7 -70 365 8604 89 -557.250306 291.8.2066 6 887\n",  // zy would take its point from zx
        "1 2 3 4 5 12.34.5678 9 1.000000 1\n",
        "1 2 3 4 5 1.000000 12.34.5678 9 1\n",
        "1 2 3 4 5 1.000000 2.000000 3.0000 00 1\n",
        "1 2 3 4 5 1.000000 2.000000 3.000000 1 \n",
        "-0 2 3 4 5 1.000000 2.000000 3.000000 1\n",
        "1 2 3 4 5 -.000000 2.000000 3.000000 1\n",
        "1 2 3 4 5 1234567890.000000 2.000000 3.000000 1\n",
        " 69149 71 3 -808 387.872431 566.414061 92.877345 173\n",  // an empty first field
    };
    int cases = 200000 * sweep_factor();
    int canonical = 0;
    for (int k = 0; k < cases; ++k) {
        std::string line = k < static_cast<int>(std::size(crafted)) ? crafted[k] : near_miss_line(maker);
        char buffer[256 + 64];
        std::memcpy(buffer, line.data(), line.size());
        buffer[line.size()] = '\0';
        for (std::size_t i = line.size() + 1; i < sizeof buffer; ++i) buffer[i] = junk[maker.pick(15)];
        cuekit::detail::canonical_fields by_bytes{};
        bool bytes = cuekit::detail::match_canonical_line_scalar(buffer, by_bytes);
        canonical += bytes;
        for (const kernel_set* kernels : kernel_sets()) {
            cuekit::detail::canonical_fields by_masks{};
            bool masks = kernels->match_line(buffer, by_masks);
            ASSERT_EQ(masks, bytes) << kernels->name << " kernels: " << shown(line);
            if (!bytes) continue;
            ASSERT_EQ(by_masks.kind, by_bytes.kind) << kernels->name << " kernels: " << shown(line);
            ASSERT_EQ(by_masks.time, by_bytes.time) << kernels->name << " kernels: " << shown(line);
            ASSERT_EQ(by_masks.time_begin, by_bytes.time_begin) << kernels->name << " kernels: " << shown(line);
            ASSERT_EQ(by_masks.time_end, by_bytes.time_end) << kernels->name << " kernels: " << shown(line);
            ASSERT_EQ(by_masks.end, by_bytes.end) << kernels->name << " kernels: " << shown(line);
        }
    }
    EXPECT_GT(canonical, cases / 20);  // the check must see canonical lines too
}

// The lines the run matcher must take from text: the byte-by-byte line
// matcher's, line after line, while they are canonical, at most 64 bytes and
// wholly before the end, up to capacity of them.
std::vector<cuekit::canonical_run::line> runs_by_bytes(const char* p, const char* end, std::size_t capacity) {
    std::vector<cuekit::canonical_run::line> want;
    const char* at = p;
    cuekit::detail::canonical_fields where;
    while (want.size() < capacity && at < end && cuekit::detail::match_canonical_line_scalar(at, where) &&
           where.end <= end && where.end - at <= 64) {
        auto offset = [p](const char* q) { return static_cast<uint32_t>(q - p); };
        want.push_back({where.kind, where.time, offset(where.time_begin), offset(where.time_end), offset(where.end)});
        at = where.end;
    }
    return want;
}

// Every kernel table's run matcher on text laid out as in the stream's buffer
// (the data, a '\0', then slack of any value) takes the lines runs_by_bytes
// does, field for field; counts them in canonical, and in cut_short a run
// that ends before both the capacity and the text.
void expect_run_matchers_give(const std::string& text, std::size_t capacity, text_maker& maker,
                              std::size_t* canonical = nullptr, std::size_t* cut_short = nullptr) {
    static const char junk[] = "0123456789 -.\n";
    static auto lines = std::make_unique<cuekit::canonical_run::line[]>(cuekit::canonical_run::capacity);
    std::vector<char> buffer(text.size() + 1 + cuekit::input_stream::slack);
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = '\0';
    for (std::size_t i = text.size() + 1; i < buffer.size(); ++i) buffer[i] = junk[maker.pick(14)];
    const char* p = buffer.data();
    const char* end = p + text.size();
    std::vector<cuekit::canonical_run::line> want = runs_by_bytes(p, end, capacity);
    if (canonical != nullptr) *canonical += want.size();
    const char* at = want.empty() ? p : p + want.back().end;
    if (cut_short != nullptr) *cut_short += want.size() < capacity && at < end;
    for (const kernel_set* kernels : kernel_sets()) {
        std::size_t n = kernels->match_run(p, end, lines.get(), capacity);
        ASSERT_EQ(n, want.size()) << kernels->name << " kernels, capacity " << capacity << ", on " << shown(text);
        for (std::size_t i = 0; i < n; ++i) {
            const auto& g = lines[i];
            const auto& w = want[i];
            ASSERT_TRUE(g.kind == w.kind && g.time == w.time && g.time_begin == w.time_begin &&
                        g.time_end == w.time_end && g.end == w.end)
                << kernels->name << " kernels, line " << i << " of " << shown(text) << ": kind " << g.kind << " time "
                << g.time << " at " << g.time_begin << ".." << g.time_end << ", end " << g.end;
        }
    }
}

// The run matcher of every kernel table the processor runs against the
// byte-by-byte line matcher taken line after
// line: the same count (a run ends at the first line that is not canonical,
// longer than 64 bytes or not wholly before the end), the same fields.
TEST(ReaderCanonicalRun, RunMatchersAgreeWithTheByteMatcher) {
    text_maker maker(1729);
    int cases = 30000 * sweep_factor();
    std::size_t canonical = 0, runs_cut_short = 0;
    for (int k = 0; k < cases; ++k) {
        std::string text;
        int count = 1 + maker.pick(maker.chance(10) ? 300 : 12);
        for (int i = 0; i < count; ++i) {
            int form = maker.pick(100);
            text += form < 90 ? maker.canonical_line(true) : form < 95 ? near_canonical_line(maker) : near_miss_line(maker);
        }
        if (maker.chance(30)) text.resize(static_cast<std::size_t>(maker.pick(static_cast<int>(text.size()) + 1)));
        std::size_t capacity = maker.chance(20) ? 1 + static_cast<std::size_t>(maker.pick(5)) : cuekit::canonical_run::capacity;
        expect_run_matchers_give(text, capacity, maker, &canonical, &runs_cut_short);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Both long runs and runs that end early must come up.
    EXPECT_GT(canonical, static_cast<std::size_t>(cases) * 2);
    EXPECT_GT(runs_cut_short, static_cast<std::size_t>(cases) / 2);
}

// Long runs of the writer's lines with one line in them that the matchers must
// judge apart, at every place from the first line to past the capacity: the
// wide matchers take eight lines at once and list a group's line feeds at
// once, and must stop, or go on line by line, exactly where the byte matcher
// says, whichever lane and block the line falls in.
TEST(ReaderCanonicalRun, LongRunsWithOneLineApartAnywhere) {
    text_maker maker(4242);
    const char* const apart[] = {
        // Canonical, but longer than 64 bytes: the run ends before it.
        "-2147483648 -2147483648 1 2 3 -123456789.123456 1.000000 2.000000 0\n",
        // Ten-digit integers at the ends of the range: canonical, looked at closely.
        "2147483647 -2147483648 3 4 5 1.000000 2.000000 3.000000 1\n",
        "-2147483648 2147483647 3 4 5 1.000000 2.000000 3.000000 1\n",
        "1 2 1000000000 4 5 1.000000 2.000000 3.000000 -1999999999\n",
        // Out of the range, by one.
        "2147483648 2 3 4 5 1.000000 2.000000 3.000000 1\n",
        "1 -2147483649 3 4 5 1.000000 2.000000 3.000000 1\n",
        // Kinds and times of nine digits, or a sign and eight: beyond a lane's
        // eight bytes, converted anew.
        "123456789 -98765432 3 4 5 1.000000 2.000000 3.000000 1\n",
        "-12345678 999999999 3 4 5 1.000000 2.000000 3.000000 1\n",
        "-9999999 -1 0 0 0 -0.000000 -0.000000 -0.000000 0\n",
        // Not canonical: signs, leading zeros, "-0", digits, fields, blanks.
        "-0 2 3 4 5 1.000000 2.000000 3.000000 1\n",
        "1 -0 3 4 5 1.000000 2.000000 3.000000 1\n",
        "01 2 3 4 5 1.000000 2.000000 3.000000 1\n",
        "1 2 3 4 5 01.000000 2.000000 3.000000 1\n",
        "+1 2 3 4 5 1.000000 2.000000 3.000000 1\n",
        "1 2 3 4 5 1.0000000 2.000000 3.000000 1\n",
        "1 2 3 4 5 1.000000 2.00000 3.000000 1\n",
        "1 2 3 4 5 -.000000 2.000000 3.000000 1\n",
        "1 2 3 4 1.000000 2.000000 3.000000 1\n",
        "1 2 3 4 5 6 1.000000 2.000000 3.000000 1\n",
        "1 2 3 4 5 1.000000 2.000000 3.000000 1 \n",
        "1  2 3 4 5 1.000000 2.000000 3.000000 1\n",
        "1\t2 3 4 5 1.000000 2.000000 3.000000 1\n",
        "\n",
    };
    const std::size_t places[] = {0, 1, 2, 6, 7, 8, 9, 10, 15, 16, 17, 23, 24, 63, 64, 65, 127, 128, 129, 247, 248, 249, 254, 255, 256, 257};
    const std::size_t capacities[] = {cuekit::canonical_run::capacity, 8, 9, 16, 17, 100};
    std::size_t case_number = 0;
    for (const char* line : apart) {
        for (std::size_t place : places) {
            std::string text;
            for (std::size_t i = 0; i < 300; ++i) text += i == place ? std::string(line) : maker.canonical_line(true);
            std::size_t capacity = capacities[case_number++ % std::size(capacities)];
            expect_run_matchers_give(text, capacity, maker);
            if (::testing::Test::HasFatalFailure()) return;
            // The same, cut at the end of the window at a random byte.
            text.resize(static_cast<std::size_t>(maker.pick(static_cast<int>(text.size()) + 1)));
            expect_run_matchers_give(text, cuekit::canonical_run::capacity, maker);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// One byte changed, in every way the rules tell apart, on either side of the
// boundaries of the wide matchers' groups of blocks (eight blocks, 512 bytes):
// every rule relates a byte to those before it, and the bits it looks back
// at cross from one group to the next.
TEST(ReaderCanonicalRun, OneByteChangedAtAGroupsEdge) {
    text_maker maker(512);
    std::string text;
    while (text.size() < 2200) text += maker.canonical_line(true);
    for (std::size_t edge : {std::size_t{512}, std::size_t{1024}, std::size_t{2048}}) {
        for (std::size_t at = edge - 12; at < edge + 4; ++at) {
            for (char c : {'0', '5', '-', '.', ' ', '\n', 'x'}) {
                std::string changed = text;
                changed[at] = c;
                expect_run_matchers_give(changed, cuekit::canonical_run::capacity, maker);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

// Kinds and times of every length, with and without a sign, up to the 32-bit
// range's ends, in runs long enough that the matchers work out several lines'
// values at once: every variant gives the byte-by-byte matcher's values.
TEST(ReaderCanonicalRun, KindsAndTimesOfEveryLength) {
    std::vector<int32_t> values = {0, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    for (int64_t power = 10; power <= 1000000000; power *= 10) {
        for (int64_t v : {power - 1, power}) {
            values.push_back(static_cast<int32_t>(v));
            values.push_back(static_cast<int32_t>(-v));
        }
    }
    auto lines = std::make_unique<cuekit::canonical_run::line[]>(cuekit::canonical_run::capacity);
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        std::vector<std::pair<int32_t, int32_t>> want;
        int count = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < count; ++i) {
            script_entry e{};
            e.kind = values[rng() % values.size()];
            e.time = values[rng() % values.size()];
            e.d = static_cast<int32_t>(rng() % 100);
            e.angle = 1.5;
            text += format_line(e);
            want.push_back({e.kind, e.time});
        }
        std::vector<char> buffer(text.size() + 1 + cuekit::input_stream::slack, '\n');
        std::copy(text.begin(), text.end(), buffer.begin());
        buffer[text.size()] = '\0';
        for (const kernel_set* kernels : kernel_sets()) {
            std::size_t n = kernels->match_run(buffer.data(), buffer.data() + text.size(), lines.get(),
                                               cuekit::canonical_run::capacity);
            ASSERT_EQ(n, want.size()) << kernels->name << " kernels on " << shown(text);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_TRUE(lines[i].kind == want[i].first && lines[i].time == want[i].second)
                    << kernels->name << " kernels, line " << i << " of " << shown(text) << ": kind " << lines[i].kind
                    << " time " << lines[i].time;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The filters' loop over runs: what it writes is what converting every entry
// and writing it with write_entry gives.

TEST(FilterRun, TimeTextIsWhatPrintfPrints) {
    std::mt19937_64 rng(11);
    std::vector<int32_t> values = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    for (int64_t power = 1; power <= 1000000000; power *= 10) {
        for (int64_t v : {power - 1, power, power + 1}) {
            values.push_back(static_cast<int32_t>(v));
            values.push_back(static_cast<int32_t>(-v));
        }
    }
    for (int i = 0; i < 200000; ++i) {
        uint64_t r = rng();
        values.push_back(static_cast<int32_t>(static_cast<uint32_t>(r) >> (r >> 59)));
    }
    for (int32_t v : values) {
        char want[16], got[cuekit::max_int_text + 8];
        std::memset(got, '#', sizeof got);
        int n = std::snprintf(want, sizeof want, "%d", v);
        char* end = cuekit::format_time(got, static_cast<uint32_t>(v));
        ASSERT_EQ(std::string(got, end), std::string(want, static_cast<std::size_t>(n))) << v;
        // Word stores, but within the room promised.
        for (std::size_t i = cuekit::max_int_text; i < sizeof got; ++i) ASSERT_EQ(got[i], '#') << v;
    }
}

// Moves times above a threshold by a wrapping amount and drops kinds that are
// multiples of five.
struct shift_and_drop {
    static constexpr bool retimes = true;
    int32_t threshold;
    uint32_t amount;
    cuekit::verdict judge(int32_t kind, int32_t time, int32_t& new_time) const {
        if (kind % 5 == 0) return cuekit::verdict::drop;
        if (time <= threshold) return cuekit::verdict::pass;
        new_time = static_cast<int32_t>(static_cast<uint32_t>(time) - amount);
        return cuekit::verdict::retime;
    }
};

struct drop_only {
    static constexpr bool retimes = false;
    cuekit::verdict judge(int32_t kind, int32_t time, int32_t&) const {
        return time >= 300 && kind >= 10 ? cuekit::verdict::drop : cuekit::verdict::pass;
    }
};

std::string memfd_text(int fd) {
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    return text;
}

template <class Rule>
std::string filtered_by_runs(const std::string& text, std::size_t capacity, const Rule& rule) {
    int in_fd = memfd_holding(text);
    int out_fd = memfd_create("filtered", MFD_CLOEXEC);
    {
        input_stream in(in_fd, capacity);
        cuekit::output_stream out(out_fd);
        entry_reader reader(in);
        auto run = std::make_unique<cuekit::canonical_run>();
        script_entry e;
        read_outcome r;
        while ((r = read_entry_run(reader, e, *run)) != read_outcome::failed) {
            if (r == read_outcome::canonical) {
                cuekit::filter_detail::filter_run(out, *run, rule);
                continue;
            }
            int32_t new_time = e.time;
            cuekit::verdict v = rule.judge(e.kind, e.time, new_time);
            if (v == cuekit::verdict::retime) e.time = new_time;
            if (v != cuekit::verdict::drop) cuekit::write_entry(out, e);
        }
        out.flush();
    }
    std::string result = memfd_text(out_fd);
    close(in_fd);
    close(out_fd);
    return result;
}

template <class Rule>
std::string filtered_by_entries(const std::string& text, const Rule& rule) {
    int in_fd = memfd_holding(text);
    std::string result;
    input_stream in(in_fd);
    entry_reader reader(in);
    script_entry e;
    while (read_entry(reader, e) == 0) {
        int32_t new_time = e.time;
        cuekit::verdict v = rule.judge(e.kind, e.time, new_time);
        if (v == cuekit::verdict::retime) e.time = new_time;
        if (v != cuekit::verdict::drop) result += format_line(e);
    }
    close(in_fd);
    return result;
}

TEST(FilterRun, WritesWhatConvertingEveryEntryGives) {
    text_maker maker(4004);
    constexpr std::size_t filter_capacities[] = {1, 64, 4096, std::size_t{1} << 20};
    int cases = 150 * sweep_factor();
    for (int k = 0; k < cases; ++k) {
        std::string text;
        int lines = 1 + maker.pick(maker.chance(20) ? 3000 : 100);
        for (int i = 0; i < lines; ++i) text += maker.chance(95) ? maker.canonical_line(true) : run_line(maker);
        std::size_t capacity = filter_capacities[static_cast<std::size_t>(k) % std::size(filter_capacities)];
        static const uint32_t amounts[] = {0, 1000, 0x80000000u, static_cast<uint32_t>(-12345), 99999999};
        shift_and_drop shift{static_cast<int32_t>(maker.pick(1000)) - 500, amounts[maker.pick(5)]};
        std::string want = filtered_by_entries(text, shift);
        std::string got = filtered_by_runs(text, capacity, shift);
        ASSERT_EQ(got, want) << "moving by " << shift.amount << " above " << shift.threshold << ", capacity " << capacity
                             << ", input " << shown(text);
        ASSERT_EQ(filtered_by_runs(text, capacity, drop_only{}), filtered_by_entries(text, drop_only{}))
            << "capacity " << capacity << ", input " << shown(text);
    }
}

// ---------------------------------------------------------------------------
// Diagnostics

std::string captured_stderr(const std::function<void()>& run) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int sink = memfd_create("stderr", MFD_CLOEXEC);
    dup2(sink, STDERR_FILENO);
    run();
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    lseek(sink, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(sink, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(sink);
    return text;
}

struct failure_case {
    std::string text;
    uint64_t entries;     // read in full before the failure
    std::string message;  // empty: a clean end
};

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::string full = "1 2 3 4 5 6 7 8 9\n";
const std::string canonical = "1 5028 8005 26 -7 -13.262875 0.311818 0.318853 1\n";

TEST(ReaderDiagnostics, LocatesTheFailure) {
    const failure_case cases[] = {
        {"", 0, ""},
        {" \n\t\r\n", 0, ""},
        {full + full, 2, ""},
        {full + "1 2 3 4 5 6 7 8 9", 2, ""},
        {full + full + "1 2 .5 0 0 1\n", 2, "pullback: line 3: entry 3: field d: expected an integer, found \".5 0 0 1\""},
        {"1 150.5 3 4 5 6 7 8 9\n", 0, "pullback: line 1: entry 1: field d: expected an integer, found \".5 3 4 5 6 7 8 9\""},
        {repeated("1 2 3 4\n5 6 7 8 9\n", 4) + "1 2 3 4 5 6\n", 4, "pullback: line 9: entry 5 ends after 6 of 9 fields"},
        {"1 2 3 4 5 6\n\n\n  \n", 0, "pullback: line 1: entry 1 ends after 6 of 9 fields"},
        {full + "1 99999999999 3 4 5 6 7 8 9\n", 1, "pullback: line 2: entry 2: field time: integer out of range, found \"99999999999\""},
        {"1 2 3 4 5 6 1e999 8 9\n", 0, "pullback: line 1: entry 1: field zx: real out of range, found \"1e999\""},
        {"1 2 3 4 5 6 -0x1p1024 8 9\n", 0, "pullback: line 1: entry 1: field zx: real out of range, found \"-0x1p1024\""},
        {full + "1 2 3 4 5 6 7 8 9 word\n", 2, "pullback: line 2: entry 3: field kind: expected an integer, found \"word\""},
        {"1 2 3 4 5 6 7 infinit 9\n", 0, "pullback: line 1: entry 1: field zy: expected a real, found \"infinit 9\""},
        {"1 2 3 4 5 6 7 8 -", 0, "pullback: line 1: entry 1: field flag: expected an integer, found \"-\""},
        {"1 2 3 4 5 6 7 8 9\r\n1 2 x y\r\n", 1, "pullback: line 2: entry 2: field d: expected an integer, found \"x y\""},
        {std::string("1\t2 \x01\xff\"\\\r 4"), 0,
         "pullback: line 1: entry 1: field d: expected an integer, found \"\\x01\\xff\\\"\\\\\\r 4\""},
        {std::string("1 2 3 4 5 6 7 8 \0", 17), 0, "pullback: line 1: entry 1: field flag: expected an integer, found \"\\x00\""},
        {"1 2 3 4 5 6 7 8 abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n", 0,
         "pullback: line 1: entry 1: field flag: expected an integer, found \"abcdefghijklmnopqrstuvwxyzabcdefghijklmn\"..."},
        {"1 2 3 4 5 6 7 8 " + std::string(60, '9') + "\n", 0,
         "pullback: line 1: entry 1: field flag: integer out of range, found \"" + std::string(40, '9') + "\"..."},
        {repeated(full, 1000) + "1 2 3\n\n 4 5 6 7 . 9", 1000, "pullback: line 1003: entry 1001: field zy: expected a real, found \". 9\""},
        // After runs of canonical lines, which the run reads count as a whole.
        {repeated(canonical, 1000) + "1 2 .5 0 0 1\n", 1000, "pullback: line 1001: entry 1001: field d: expected an integer, found \".5 0 0 1\""},
        {repeated(canonical, 300) + "1 2\n3 4 5 6 7 8 9\n" + repeated(canonical, 700) + "1 2 3\n", 1001,
         "pullback: line 1003: entry 1002 ends after 3 of 9 fields"},
        {repeated(canonical, 500) + "\n\n" + repeated(canonical, 2) + "1 2 3 4 5 6.000000 7.000000 8.000000 x\n" + canonical,
         502, "pullback: line 505: entry 503: field flag: expected an integer, found \"x\""},
        {repeated(canonical, 40) + "1 2 3 4 5 6.000000 7.000000 8.000000 9\r\n" + repeated(canonical, 40) + "1 2147483648 3\n",
         81, "pullback: line 82: entry 82: field time: integer out of range, found \"2147483648\""},
        {repeated(canonical, 3000), 3000, ""},
        // Line feeds by the ten thousand, in one blank run and spread out, so
        // that the counts of every lane of the line counter fill up.
        {full + std::string(40000, '\n') + "1 2 3 x\n", 1, "pullback: line 40002: entry 2: field x: expected an integer, found \"x\""},
        {repeated(full + "\n\n\n", 3000) + "1 2 3\n", 3000, "pullback: line 12001: entry 3001 ends after 3 of 9 fields"},
    };
    cuekit::set_program_name("pullback");
    auto run = std::make_unique<cuekit::canonical_run>();
    for (const failure_case& c : cases) {
        for (std::size_t capacity : {std::size_t{1}, std::size_t{16}, std::size_t{100}, std::size_t{4096}, std::size_t{1} << 20}) {
          for (api which : {api::entry, api::run}) {
           for (const kernel_set* kernels : kernel_sets()) {
            int fd = memfd_holding(c.text);
            input_stream in(fd, capacity);
            entry_reader reader(in);
            cuekit::detail::use_kernels(reader, *kernels);
            script_entry e;
            if (which == api::entry) {
                while (read_entry(reader, e) == 0) {
                }
            } else {
                while (read_entry_run(reader, e, *run) != read_outcome::failed) {
                }
            }
            std::string message = captured_stderr([&] { reader.report_failure(); });
            std::string how = " capacity " + std::to_string(capacity) + ", " + api_name(which) + ", " + kernels->name + " kernels";
            EXPECT_EQ(reader.entries_read(), c.entries) << shown(c.text) << how;
            EXPECT_EQ(reader.clean_end(), c.message.empty()) << shown(c.text) << how;
            EXPECT_EQ(message, c.message.empty() ? "" : c.message + "\n") << shown(c.text) << how;
            // A failed reader stays failed.
            EXPECT_EQ(read_entry(reader, e), 1);
            EXPECT_EQ(read_entry_run(reader, e, *run), read_outcome::failed);
            close(fd);
           }
          }
        }
    }
}

TEST(ReaderDiagnostics, ReadErrorIsNamed) {
    cuekit::set_program_name("kindsieve");
    int fd = open("/", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    input_stream in(fd);
    entry_reader reader(in);
    script_entry e;
    EXPECT_EQ(read_entry(reader, e), 1);
    EXPECT_FALSE(reader.clean_end());
    EXPECT_EQ(captured_stderr([&] { reader.report_failure(); }), "kindsieve: read error: Is a directory\n");
    close(fd);
}

// ---------------------------------------------------------------------------
// Texts far longer than the buffer, through a pipe: bounded memory, exact values.

// Writes the pieces (text, times repeated) to a pipe from a thread; the reader
// takes the other end.
class piped_text {
public:
    explicit piped_text(std::vector<std::pair<std::string, std::size_t>> pieces) {
        std::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
        read_end_ = fds[0];
        writer_ = std::thread([pieces = std::move(pieces), fd = fds[1]] {
            std::string chunk;
            auto flush = [&] {
                std::size_t done = 0;
                while (done < chunk.size()) {
                    ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
                    if (n <= 0) return false;
                    done += static_cast<std::size_t>(n);
                }
                chunk.clear();
                return true;
            };
            for (const auto& [text, times] : pieces) {
                for (std::size_t i = 0; i < times; ++i) {
                    chunk += text;
                    if (chunk.size() >= 65536 && !flush()) goto done;
                }
            }
            flush();
        done:
            close(fd);
        });
    }
    ~piped_text() {
        close(read_end_);
        writer_.join();
    }
    int fd() const { return read_end_; }

private:
    int read_end_;
    std::thread writer_;
};

long peak_rss_kib() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ReaderLongText, NumbersAndBlanksOfAnyLength) {
    const std::size_t n = std::size_t{8} << 20 << (sweep_factor() > 1 ? 4 : 0);  // 8 MiB, 128 MiB in the sweep
    std::string ten = std::to_string(n);
    struct long_case {
        std::vector<std::pair<std::string, std::size_t>> pieces;
        double angle;
    } cases[] = {
        {{{"1 2 3 4 5 1", 1}, {"0", n}, {"e-" + ten + " 7 8 9\n", 1}}, 1.0},                 // 1 and n zeros, scaled back
        {{{"1 2 3 4 5 0.", 1}, {"0", n}, {"15e" + std::to_string(n + 1) + " 7 8 9\n", 1}}, 1.5},  // leading zeros after the point
        {{{"1 2 3 4 5 9007199254740993", 1}, {"0", n}, {"1e-" + std::to_string(n + 1) + " 7 8 9\n", 1}}, 9007199254740994.0},  // a tie broken far out
        {{{"1 2 3 4 5 9007199254740993", 1}, {"0", n}, {"e-" + ten + " 7 8 9\n", 1}}, 9007199254740992.0},   // the tie itself
        {{{"1 2 3 4 5", 1}, {" \t\n\r", n / 4}, {"2.5 7 8 9\n", 1}}, 2.5},                     // blanks between fields
        {{{"1 2 3 4 5 -0x1", 1}, {"0", n}, {"p-" + std::to_string(4 * n) + " 7 8 9\n", 1}}, -1.0},  // a long hexadecimal
    };
    long before = peak_rss_kib();
    for (const long_case& c : cases) {
        for (std::size_t capacity : {std::size_t{64}, std::size_t{1} << 20}) {
            piped_text input(c.pieces);
            input_stream in(input.fd(), capacity);
            entry_reader reader(in);
            script_entry e;
            ASSERT_EQ(read_entry(reader, e), 0) << c.pieces[0].first;
            EXPECT_EQ(std::bit_cast<uint64_t>(e.angle), std::bit_cast<uint64_t>(c.angle)) << c.pieces[0].first << ": " << e.angle;
            EXPECT_EQ(e.flag, 9);
            EXPECT_EQ(read_entry(reader, e), 1);
            EXPECT_TRUE(reader.clean_end());
        }
    }
    {
        // Leading zeros keep an integer in range however many there are; the
        // line of a failure counts the line feeds inside a long blank run.
        piped_text input({{"-", 1}, {"0", n}, {"2147483648 2 3 4 5 6 7 8 9\n", 1}, {"\n", n / 2}, {"1 2 x", 1}});
        input_stream in(input.fd());
        entry_reader reader(in);
        script_entry e;
        ASSERT_EQ(read_entry(reader, e), 0);
        EXPECT_EQ(e.kind, INT32_MIN);
        EXPECT_EQ(read_entry(reader, e), 1);
        cuekit::set_program_name("reprise");
        EXPECT_EQ(captured_stderr([&] { reader.report_failure(); }),
                  "reprise: line " + std::to_string(n / 2 + 2) + ": entry 2: field d: expected an integer, found \"x\"\n");
    }
    {
        piped_text input({{"1 ", 1}, {"7", n}, {" 3 4 5 6 7 8 9\n", 1}});
        input_stream in(input.fd());
        entry_reader reader(in);
        script_entry e;
        EXPECT_EQ(read_entry(reader, e), 1);
        EXPECT_EQ(reader.fields_converted(), 1);
    }
    // Nothing grew with the length of the text. (The address sanitizer keeps
    // freed buffers in quarantine, so there the figure says nothing.)
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(peak_rss_kib() - before, static_cast<long>(n / 2 / 1024));
#else
    (void)before;
#endif
}

}  // namespace
