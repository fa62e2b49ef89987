// Reads the input with the entry reader and with glibc's fscanf on a memory
// stream, and aborts where they part: how many entries read in full, every
// field's bits, how many fields of the failing entry converted, where each
// next entry starts, and whether the input ended cleanly. The one place the
// two are meant to differ is a number beyond its field's range, which fscanf
// converts anyway and the reader refuses; there the reader's own rule is
// checked instead.
//
// The reader runs many times per input: with a window larger than the whole
// input and with a small one (1 to 8192 bytes, picked by the first byte, so
// that numbers straddle refills), each through read_entry, read_entry_line and
// read_entry_run, each of those with every kernel table the processor runs
// (scalar, SSE2, AVX2, AVX-512: kernels/dispatch.h), since a reader uses only one. The
// run matcher of every table is also held to the byte-by-byte line matcher,
// and every token split to a byte loop at each token start of the input.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The kernels' headers are private to the library.
#include "kernels/dispatch.h"
#include "read/canonical_line.h"
#include "read/reader_state.h"
#include "read/token_split.h"
#include "io/diagnostics.h"
#include "cuekit/entry_reader.h"
#include "cuekit/entry_writer.h"
#include "cuekit/script_entry.h"

namespace {

using cuekit::canonical_line;
using cuekit::entry_reader;
using cuekit::input_stream;
using cuekit::read_outcome;
using cuekit::script_entry;

constexpr std::size_t max_input = 65536;
constexpr const char* entry_format = "%d %d %d %d %d %lf %lf %lf %d\n";

bool is_int_field(int i) { return i < 5 || i == 8; }

int32_t* int_slot(script_entry& e, int i) {
    int32_t* slots[] = {&e.kind, &e.time, &e.d, &e.x, &e.y, nullptr, nullptr, nullptr, &e.flag};
    return slots[i];
}
double* real_slot(script_entry& e, int i) {
    double* slots[] = {nullptr, nullptr, nullptr, nullptr, nullptr, &e.angle, &e.zx, &e.zy, nullptr};
    return slots[i];
}
uint64_t bits_of(script_entry e, int i) {
    return is_int_field(i) ? static_cast<uint32_t>(*int_slot(e, i)) : std::bit_cast<uint64_t>(*real_slot(e, i));
}

// What a record holds before a read: values that no read can produce (the
// reals are signalling NaNs; a read of "nan" gives a quiet one).
script_entry untouched() {
    script_entry e;
    for (int i = 0; i < 9; ++i) {
        if (is_int_field(i)) {
            *int_slot(e, i) = static_cast<int32_t>(0x5a5a0000u + static_cast<uint32_t>(i));
        } else {
            *real_slot(e, i) = std::bit_cast<double>(uint64_t{0x7ff0dead00000000} + static_cast<uint64_t>(i));
        }
    }
    return e;
}

// How reading ends after the last complete entry.
enum class ending {
    clean,          // nothing but white space followed
    cut_short,      // the input ended inside an entry
    not_a_number,   // a field met text that is not a number of its kind
    out_of_range,   // a number beyond its field's range
};
const char* ending_name(ending e) {
    switch (e) {
        case ending::clean: return "a clean end";
        case ending::cut_short: return "an entry cut short";
        case ending::not_a_number: return "a field that is not a number";
        case ending::out_of_range: return "a number out of range";
    }
    return "?";
}

struct expected_read {
    int converted;  // 9 for a complete entry
    script_entry entry;
    long next;      // after a complete entry: the offset where the next one starts
};

struct expectation {
    std::vector<expected_read> reads;  // the last one fails
    ending how = ending::clean;
    int failed_field = 0;   // the field named by the failure report
    long failed_at = 0;     // offset of the text the failure report locates
};

struct input_text {
    const unsigned char* data;
    std::size_t size;
};

// ---------------------------------------------------------------------------
// Failure reports

std::string escaped(input_text in, std::size_t limit = 4096) {
    std::string out;
    std::size_t n = in.size < limit ? in.size : limit;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = in.data[i];
        char buf[8];
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    if (n < in.size) out += "\"... (" + std::to_string(in.size) + " bytes)";
    else out += "\"";
    return "\"" + out;
}

std::string shown_field(script_entry e, int i) {
    char text[96];
    if (is_int_field(i)) {
        std::snprintf(text, sizeof text, "%d (0x%08x)", *int_slot(e, i), static_cast<uint32_t>(*int_slot(e, i)));
    } else {
        std::snprintf(text, sizeof text, "%a (0x%016llx)", *real_slot(e, i),
                      static_cast<unsigned long long>(bits_of(e, i)));
    }
    return text;
}

[[noreturn]] void disagree(input_text in, const char* run, const std::string& what) {
    std::fprintf(stderr, "\nreader_vs_fscanf: %s\n  input (%zu bytes): %s\n  %s\n", run, in.size, escaped(in).c_str(),
                 what.c_str());
    std::abort();
}

// ---------------------------------------------------------------------------
// What glibc reads

FILE* memory_stream(input_text in) {
    static unsigned char empty = 0;
    FILE* f = fmemopen(in.size == 0 ? &empty : const_cast<unsigned char*>(in.data), in.size, "r");
    if (f == nullptr) std::abort();
    return f;
}

// The text of an integer field lies in the 32-bit range, leading zeros aside.
bool integer_in_range(const unsigned char* p, const unsigned char* end) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    while (end - p > 1 && *p == '0') ++p;
    std::size_t n = static_cast<std::size_t>(end - p);
    if (n != 10) return n < 10;
    return std::memcmp(p, negative ? "2147483648" : "2147483647", 10) <= 0;
}

// A real out of range converted to an infinity without being written as one.
bool real_overflowed(double v, const unsigned char* p) {
    if (!std::isinf(v)) return false;
    if (*p == '+' || *p == '-') ++p;
    return (*p | 0x20) != 'i';
}

long line_of(input_text in, long offset) {
    long line = 1;
    for (long i = 0; i < offset; ++i) line += in.data[i] == '\n';
    return line;
}

// The whole format per entry, as the programs' plain C versions read.
std::vector<expected_read> read_whole_format(input_text in) {
    std::vector<expected_read> reads;
    FILE* f = memory_stream(in);
    for (;;) {
        script_entry e = untouched();
        int r = std::fscanf(f, entry_format, &e.kind, &e.time, &e.d, &e.x, &e.y, &e.angle, &e.zx, &e.zy, &e.flag);
        if (r == EOF) r = 0;
        reads.push_back({r, e, r == 9 ? std::ftell(f) : -1});
        if (r != 9) break;
    }
    std::fclose(f);
    return reads;
}

// The same reads one field at a time, which shows where each number's text
// lies (for the range rule) and where the failing field starts. It must agree
// with the whole format; the first field beyond its range then cuts the
// expectation short.
expectation expect(input_text in) {
    std::vector<expected_read> whole = read_whole_format(in);
    expectation x;
    FILE* f = memory_stream(in);
    long entry_start = 0;
    for (std::size_t k = 0;; ++k) {
        script_entry e = untouched();
        long starts[9] = {};
        int converted = 0;
        int out_of_range = -1;
        while (converted < 9) {
            int i = converted;
            if (std::fscanf(f, " ") == EOF) {
                starts[i] = static_cast<long>(in.size);
                break;
            }
            starts[i] = std::ftell(f);
            int r = is_int_field(i) ? std::fscanf(f, "%d", int_slot(e, i)) : std::fscanf(f, "%lf", real_slot(e, i));
            if (r != 1) break;
            long end = std::ftell(f);
            const unsigned char* text = in.data + starts[i];
            if (out_of_range < 0 && (is_int_field(i) ? !integer_in_range(text, in.data + end)
                                                     : real_overflowed(*real_slot(e, i), text))) {
                out_of_range = i;
            }
            ++converted;
        }
        long next = -1;
        if (converted == 9) {
            std::fscanf(f, " ");
            next = std::ftell(f);
        }

        const expected_read& w = whole[k];
        bool same = w.converted == converted && w.next == next;
        for (int i = 0; i < 9 && same; ++i) same = bits_of(w.entry, i) == bits_of(e, i);
        if (!same) {
            disagree(in, "fscanf field by field", "differs from fscanf of the whole format at read " +
                                                      std::to_string(k + 1) + ": converted " + std::to_string(converted) +
                                                      " against " + std::to_string(w.converted));
        }

        if (out_of_range >= 0) {
            script_entry kept = untouched();
            for (int i = 0; i < out_of_range; ++i) {
                if (is_int_field(i)) *int_slot(kept, i) = *int_slot(e, i);
                else *real_slot(kept, i) = *real_slot(e, i);
            }
            x.reads.push_back({out_of_range, kept, -1});
            x.how = ending::out_of_range;
            x.failed_field = out_of_range;
            x.failed_at = starts[out_of_range];
            break;
        }
        x.reads.push_back(w);
        if (converted < 9) {
            x.failed_field = converted;
            if (starts[converted] == static_cast<long>(in.size)) {
                x.how = converted == 0 ? ending::clean : ending::cut_short;
                x.failed_at = converted == 0 ? entry_start : starts[converted - 1];
            } else {
                x.how = ending::not_a_number;
                x.failed_at = starts[converted];
            }
            break;
        }
        entry_start = next;
    }
    std::fclose(f);
    return x;
}

// ---------------------------------------------------------------------------
// What the reader reads

struct io {
    int memfd = -1;
    int message_read = -1;
    int message_write = -1;
    int saved_stderr = -1;
};

io& shared_io() {
    static io fds = [] {
        io s;
        s.memfd = memfd_create("reader_vs_fscanf", MFD_CLOEXEC);
        int p[2];
        if (s.memfd < 0 || pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
        s.message_read = p[0];
        s.message_write = p[1];
        s.saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
        if (s.saved_stderr < 0) std::abort();
        cuekit::set_program_name("fuzz");
        return s;
    }();
    return fds;
}

// What report_failure writes, taken from standard error.
std::string failure_report(const entry_reader& reader) {
    io& s = shared_io();
    std::fflush(stderr);
    if (dup2(s.message_write, STDERR_FILENO) < 0) std::abort();
    reader.report_failure();
    if (dup2(s.saved_stderr, STDERR_FILENO) < 0) std::abort();
    std::string message;
    char buf[2048];
    ssize_t n;
    while ((n = ::read(s.message_read, buf, sizeof buf)) > 0) message.append(buf, static_cast<std::size_t>(n));
    return message;
}

std::string expected_report_start(input_text in, const expectation& x) {
    std::size_t entries = x.reads.size();
    std::string at = "fuzz: line " + std::to_string(line_of(in, x.failed_at)) + ": entry " + std::to_string(entries);
    switch (x.how) {
        case ending::clean: return "";
        case ending::cut_short: return at + " ends after " + std::to_string(x.reads.back().converted) + " of 9 fields";
        case ending::not_a_number:
            return at + ": field " + cuekit::field_names[x.failed_field] +
                   (is_int_field(x.failed_field) ? ": expected an integer, found \"" : ": expected a real, found \"");
        case ending::out_of_range:
            return at + ": field " + cuekit::field_names[x.failed_field] +
                   (is_int_field(x.failed_field) ? ": integer out of range, found \"" : ": real out of range, found \"");
    }
    return "";
}

std::string formatted(const script_entry& e) {
    char line[cuekit::max_entry_line];
    return std::string(line, cuekit::format_entry(line, e));
}
std::string formatted_int(int32_t v) {
    char text[cuekit::max_int_text];
    return std::string(text, cuekit::format_int(text, v));
}

enum class read_api { entry, line, run };

const char* api_name(read_api api) {
    return api == read_api::entry ? "read_entry" : api == read_api::line ? "read_entry_line" : "read_entry_run";
}

// A canonical line must be exactly what the writer prints for the entry
// fscanf read, with the time field located where its text is.
void check_canonical(input_text in, const char* run, const std::string& where, const expected_read& want,
                     const char* begin, const char* time_begin, const char* time_end, const char* end, int32_t kind,
                     int32_t time) {
    if (want.converted != 9) disagree(in, run, where + "a canonical line where fscanf reads no complete entry");
    if (kind != want.entry.kind || time != want.entry.time) {
        disagree(in, run, where + "the canonical line gives kind " + std::to_string(kind) + " and time " +
                              std::to_string(time) + ", fscanf " + std::to_string(want.entry.kind) + " and " +
                              std::to_string(want.entry.time));
    }
    std::string text(begin, end);
    std::string written = formatted(want.entry);
    if (text != written) {
        disagree(in, run, where + "the canonical line \"" + text + "\" is not what the writer prints: \"" + written + "\"");
    }
    std::string before_time(begin, time_begin), time_text(time_begin, time_end);
    if (before_time != formatted_int(want.entry.kind) + " " || time_text != formatted_int(want.entry.time) ||
        time_end[0] != ' ') {
        disagree(in, run, where + "the canonical line's time field is located at \"" + time_text + "\" after \"" +
                              before_time + "\"");
    }
}

void check_reader(input_text in, const expectation& x, std::size_t capacity, read_api api,
                  const cuekit::detail::kernel_set& kernels) {
    char run[128];
    std::snprintf(run, sizeof run, "%s, window %zu, %s kernels", api_name(api), capacity, kernels.name);
    int fd = shared_io().memfd;
    if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
    input_stream stream(fd, capacity);
    entry_reader reader(stream);
    cuekit::detail::use_kernels(reader, kernels);
    static cuekit::canonical_run lines;

    for (std::size_t k = 0; k < x.reads.size();) {
        const expected_read& want = x.reads[k];
        auto where = [k] { return "read " + std::to_string(k + 1) + ": "; };
        script_entry got = untouched();
        read_outcome outcome;
        canonical_line line{};
        if (api == read_api::run) {
            outcome = read_entry_run(reader, got, lines);
            if (outcome == read_outcome::canonical) {
                // Each line of the run is one complete entry.
                const char* begin = lines.begin;
                for (std::size_t i = 0; i < lines.count; ++i, ++k) {
                    if (k >= x.reads.size()) disagree(in, run, "a run of canonical lines goes past the last entry");
                    const cuekit::canonical_run::line& l = lines.lines[i];
                    check_canonical(in, run, "read " + std::to_string(k + 1) + " (line " + std::to_string(i + 1) +
                                                 " of a run of " + std::to_string(lines.count) + "): ",
                                    x.reads[k], begin, lines.begin + l.time_begin, lines.begin + l.time_end,
                                    lines.begin + l.end, l.kind, l.time);
                    begin = lines.begin + l.end;
                }
                continue;
            }
        } else if (api == read_api::line) {
            outcome = read_entry_line(reader, got, line);
        } else {
            outcome = read_entry(reader, got) == 0 ? read_outcome::converted : read_outcome::failed;
        }
        int converted = outcome == read_outcome::failed ? reader.fields_converted() : 9;
        if (converted != want.converted) {
            disagree(in, run, where() + "fscanf converts " + std::to_string(want.converted) + " fields, the reader " +
                                  std::to_string(converted) + " (expected " + ending_name(x.how) + ")");
        }
        bool canonical = outcome == read_outcome::canonical;
        for (int i = 0; i < 9; ++i) {
            // A canonical read converts kind and time alone and leaves the rest.
            uint64_t want_bits = canonical && i >= 2 ? bits_of(untouched(), i) : bits_of(want.entry, i);
            if (bits_of(got, i) != want_bits) {
                disagree(in, run, where() + "field " + cuekit::field_names[i] + ": fscanf " +
                                      shown_field(canonical && i >= 2 ? untouched() : want.entry, i) + ", the reader " +
                                      shown_field(got, i) + (canonical ? " (canonical line)" : ""));
            }
        }
        if (canonical) {
            check_canonical(in, run, where(), want, line.begin, line.time_begin, line.time_end, line.end, got.kind,
                            got.time);
        }
        // Where the next entry starts: the canonical read may leave the white
        // space that runs to the end of its window for the next read.
        if (outcome == read_outcome::converted) {
            long at = static_cast<long>(stream.offset_of(stream.data()));
            if (at != want.next) {
                disagree(in, run, where() + "fscanf leaves the stream at " + std::to_string(want.next) +
                                      ", the reader at " + std::to_string(at));
            }
        }
        ++k;
    }

    if (reader.entries_read() != x.reads.size() - 1) {
        disagree(in, run, "entries_read() is " + std::to_string(reader.entries_read()) + " after " +
                              std::to_string(x.reads.size() - 1) + " entries");
    }
    if (reader.clean_end() != (x.how == ending::clean)) {
        disagree(in, run, std::string("clean_end() is ") + (reader.clean_end() ? "true" : "false") + ", expected " +
                              ending_name(x.how));
    }
    std::string report = failure_report(reader);
    std::string start = expected_report_start(in, x);
    bool report_ok = start.empty() ? report.empty()
                                   : report.compare(0, start.size(), start) == 0 && report.back() == '\n' &&
                                         report.find('\n') == report.size() - 1;
    if (!report_ok) {
        disagree(in, run, "the failure report is \"" + report + "\", expected it to start \"" + start + "\"");
    }
    // A failed reader stays failed.
    script_entry after = untouched();
    if (read_entry(reader, after) != 1) disagree(in, run, "a read after the failure succeeded");
}

// The first byte picks the small window. Multiplying by 7 spreads the bytes
// that begin ordinary texts (digits, signs, blanks) over the whole table.
std::size_t small_window(input_text in) {
    static constexpr std::size_t windows[32] = {1,  2,  3,  4,  5,  6,  7,  8,   9,   10,   11,   12,   13,   14,   15,   16,
                                                17, 18, 19, 20, 21, 22, 23, 24, 32, 48, 64, 100, 256, 1000, 4096, 8192};
    unsigned b = in.size > 0 ? in.data[0] : 0;
    return windows[(b * 7) % 32];
}

}  // namespace

// Each run matcher on the input laid out as in the stream's buffer (the data,
// a '\0', then slack) must take the lines the byte-by-byte matcher takes one
// after another, up to the first it refuses, one longer than 64 bytes or one
// not wholly before the end, with the same fields.
void check_run_matchers(input_text in) {
    static const std::vector<const cuekit::detail::kernel_set*> sets = cuekit::detail::runnable_kernel_sets();
    static cuekit::canonical_run::line lines[cuekit::canonical_run::capacity];
    std::vector<char> buffer(in.size + 1 + input_stream::slack, '\n');
    std::copy(in.data, in.data + in.size, buffer.begin());
    buffer[in.size] = '\0';
    const char* end = buffer.data() + in.size;
    const char* p = cuekit::detail::skip_space(buffer.data());
    if (p >= end) return;
    std::vector<cuekit::canonical_run::line> want;
    cuekit::detail::canonical_fields where;
    for (const char* at = p; want.size() < cuekit::canonical_run::capacity && at < end &&
                             cuekit::detail::match_canonical_line_scalar(at, where) && where.end <= end &&
                             where.end - at <= 64;
         at = where.end) {
        auto offset = [p](const char* q) { return static_cast<uint32_t>(q - p); };
        want.push_back({where.kind, where.time, offset(where.time_begin), offset(where.time_end), offset(where.end)});
    }
    for (const cuekit::detail::kernel_set* kernels : sets) {
        std::string name = std::string(kernels->name) + " run matcher";
        std::size_t n = kernels->match_run(p, end, lines, cuekit::canonical_run::capacity);
        if (n != want.size()) {
            disagree(in, name.c_str(), "takes " + std::to_string(n) + " lines, the byte matcher " +
                                           std::to_string(want.size()));
        }
        for (std::size_t i = 0; i < n; ++i) {
            const auto& g = lines[i];
            const auto& w = want[i];
            if (g.kind != w.kind || g.time != w.time || g.time_begin != w.time_begin || g.time_end != w.time_end ||
                g.end != w.end) {
                disagree(in, name.c_str(), "line " + std::to_string(i + 1) + ": kind " + std::to_string(g.kind) +
                                               " time " + std::to_string(g.time) + ", the byte matcher kind " +
                                               std::to_string(w.kind) + " time " + std::to_string(w.time));
            }
        }
    }
}

// Every token split, at each byte of the input that starts a token (laid out
// as in the stream's buffer, with at least 64 bytes to the end, as the reader
// calls it), must find the edges a byte loop finds: the first 18 when there
// are that many in its reach, and the 19th or the reach as the next start.
void check_token_splits(input_text in) {
    static const std::vector<const cuekit::detail::kernel_set*> sets = cuekit::detail::runnable_kernel_sets();
    constexpr std::size_t reach = cuekit::detail::split_reach;
    std::vector<char> buffer(in.size + 1 + input_stream::slack, '\0');
    std::copy(in.data, in.data + in.size, buffer.begin());
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (std::size_t at = 0; at + 64 <= in.size; ++at) {
        if (space(buffer[at]) || (at > 0 && !space(buffer[at - 1]))) continue;
        const char* p = buffer.data() + at;
        unsigned edges[19];
        unsigned n = 0;
        for (unsigned i = 0; i < reach && n < 19; ++i) {
            if (space(p[i]) != (i == 0 || space(p[i - 1]))) edges[n++] = i;
        }
        if (n < 19) edges[18] = static_cast<unsigned>(reach);
        for (const cuekit::detail::kernel_set* kernels : sets) {
            cuekit::detail::token_spans spans;
            unsigned next = kernels->split_tokens(p, spans);
            bool ok = next != 0;
            std::string name = std::string(kernels->name) + " token split at byte " + std::to_string(at);
            if (ok != (n >= 18)) disagree(in, name.c_str(), ok ? "finds nine tokens" : "misses the nine tokens");
            if (!ok) continue;
            for (unsigned i = 0; i < 18; ++i) {
                unsigned got = i % 2 == 0 ? spans.begin(static_cast<int>(i / 2)) : spans.end(static_cast<int>(i / 2));
                if (got != edges[i]) {
                    disagree(in, name.c_str(), "edge " + std::to_string(i) + " at " + std::to_string(got) +
                                                   ", the byte loop " + std::to_string(edges[i]));
                }
            }
            if (next != edges[18] || spans.next() != edges[18]) {
                disagree(in, name.c_str(), "next at " + std::to_string(next) + " (spans say " +
                                               std::to_string(spans.next()) + "), the byte loop " +
                                               std::to_string(edges[18]));
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > max_input) return -1;
    input_text in{data, size};
    expectation x = expect(in);

    io& s = shared_io();
    if (ftruncate(s.memfd, 0) != 0) std::abort();
    if (size > 0 && pwrite(s.memfd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

    static const std::vector<const cuekit::detail::kernel_set*> sets = cuekit::detail::runnable_kernel_sets();
    // Room for the whole input in the first refill, whatever its size.
    std::size_t whole_window = 2 * size + 64;
    for (std::size_t capacity : {whole_window, small_window(in)}) {
        for (read_api api : {read_api::entry, read_api::line, read_api::run}) {
            for (const cuekit::detail::kernel_set* kernels : sets) check_reader(in, x, capacity, api, *kernels);
        }
    }
    check_run_matchers(in);
    check_token_splits(in);
    return 0;
}
