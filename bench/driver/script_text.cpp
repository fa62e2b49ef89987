/*
 * Generates benchmark scripts on disk from pseudo-random entries with fixed seeds. Each writer
 * function draws an entry, turns it into text and appends that to a buffered file, whose
 * destructor writes out the remainder as the function returns. The canonical and messy writers
 * start from the same seed, but the messy one also draws its formatting choices from the same
 * engine, so their entries part ways after the first. Adding, dropping or reordering a draw
 * therefore changes the text that follows it.
 */
#include "script_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace cuekit::bench {

namespace {

struct entry {
    int kind, time, d, x, y;
    double angle, zx, zy;
    int flag;
};

// Text is gathered in a block and written in large pieces.
class text_file {
public:
    explicit text_file(const std::string& path) : path_(path) {
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) die("cannot create");
        block_.reserve(capacity);
    }
    // The last partial block goes out here, so the file is complete only once the writer function
    // has returned.
    ~text_file() {
        flush();
        if (close(fd_) != 0) die("cannot write");
    }
    text_file(const text_file&) = delete;
    text_file& operator=(const text_file&) = delete;

    void append(const char* text, std::size_t size) {
        block_.append(text, size);
        // Counted on append, not on write, so bytes() already includes text still waiting in the
        // block.
        bytes_ += size;
        // The block may pass the capacity by part of one append, since the test comes after the
        // text is added.
        if (block_.size() >= capacity) flush();
    }
    void append(const std::string& text) { append(text.data(), text.size()); }
    std::uint64_t bytes() const { return bytes_; }

private:
    static constexpr std::size_t capacity = 1 << 20;
    void flush() {
        const char* data = block_.data();
        std::size_t left = block_.size();
        while (left > 0) {
            // write() may take fewer bytes than asked; the loop goes on from the first byte not
            // yet taken.
            ssize_t n = write(fd_, data, left);
            if (n <= 0) die("cannot write");
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        block_.clear();
    }
    // std::exit does not unwind the stack, so the destructor of this object does not flush again
    // after a failure.
    [[noreturn]] void die(const char* what) {
        std::fprintf(stderr, "cuekit-bench: %s %s\n", what, path_.c_str());
        std::exit(1);
    }
    std::string path_;
    std::string block_;
    std::uint64_t bytes_ = 0;
    int fd_ = -1;
};

class entry_source {
public:
    explicit entry_source(std::uint64_t seed) : random_(seed) {}

    // A new distribution for each call keeps no state between draws; only the engine carries over.
    // The standard leaves the distributions' algorithms to the library, so another standard
    // library may give other text from the same seed.
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    // The small negative angles stay under half of the sixth decimal, so %f rounds them to zero
    // but keeps the sign. The large ones are tried only when that first chance fails.
    entry next() {
        entry e{};
        e.kind = uniform(0, 12);
        e.time = chance(0.01) ? uniform(-5000, -1) : uniform(0, 30000);
        e.d = chance(0.5) ? 40 : uniform(-1000, 100000);
        e.x = uniform(-50, 50);
        e.y = uniform(-50, 50);
        // Angles fall without bound in the orbit generator's output; a few values
        // print as -0.000000 and a few are large.
        if (chance(0.01))
            e.angle = -real(0.0, 4e-7);
        else if (chance(0.01))
            e.angle = real(-9e8, 9e8);
        else
            e.angle = real(-700.0, 0.02);
        e.zx = real(0.26, 0.34);
        e.zy = real(0.26, 0.34);
        e.flag = uniform(0, 1);
        return e;
    }

private:
    std::mt19937_64 random_;
};

std::size_t format_canonical(char* line, std::size_t size, const entry& e) {
    int n = std::snprintf(line, size, "%d %d %d %d %d %f %f %f %d\n", e.kind, e.time, e.d, e.x, e.y, e.angle, e.zx,
                          e.zy, e.flag);
    // snprintf returns the length without the '\0', which is just what append needs. It would also
    // return the full length of a truncated line, so the buffer must hold the longest one.
    return static_cast<std::size_t>(n);
}

std::string messy_integer(entry_source& source, int value) {
    char text[48];
    switch (source.uniform(0, 5)) {
        case 0:
            if (value >= 0) {
                std::snprintf(text, sizeof text, "+%d", value);
                return text;
            }
            // A negative value cannot take a plus sign and falls through to the plain form below.
            break;
        case 1:
        case 2: {
            // Leading zeros after the sign.
            long long magnitude = std::llabs(static_cast<long long>(value));
            // The sign is printed apart from the padded magnitude, so the width counts digits
            // only: -42 at width 5 becomes -00042. A width below the number of digits adds
            // nothing.
            std::snprintf(text, sizeof text, "%s%0*lld", value < 0 ? "-" : (source.chance(0.3) ? "+" : ""),
                          source.uniform(2, 12), magnitude);
            return text;
        }
        default:
            break;
    }
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// The forms keep different precision, so the value read back may differ from the entry's:
// 0.3123456 becomes 0.312 with three decimals and 0.312346 with %f.
std::string messy_real(entry_source& source, double value) {
    char text[64];
    switch (source.uniform(0, 9)) {
        case 0:
            std::snprintf(text, sizeof text, "%.6e", value);
            break;
        case 1:
            std::snprintf(text, sizeof text, "%.10E", value);
            break;
        case 2:
            std::snprintf(text, sizeof text, "%+.9f", value);
            break;
        case 3:
            std::snprintf(text, sizeof text, "%.17g", value);
            break;
        case 4:
            // A bare integer is a valid real.
            std::snprintf(text, sizeof text, "%.0f", std::trunc(value));
            if (text[0] == '-' && text[1] == '0' && text[2] == '\0') std::snprintf(text, sizeof text, "-0");
            break;
        case 5: {
            // Leading zeros, and a fraction without its leading 0.
            std::snprintf(text, sizeof text, "%.7f", value);
            std::string t = text;
            std::size_t digits = t[0] == '-' ? 1 : 0;
            // The edit starts after any minus sign: -0.3125000 may become -.3125000, and
            // -12.5000000 with two zeros becomes -0012.5000000.
            if (t.compare(digits, 2, "0.") == 0 && source.chance(0.5))
                t.erase(digits, 1);
            else
                t.insert(digits, std::string(static_cast<std::size_t>(source.uniform(1, 4)), '0'));
            return t;
        }
        case 6:
            std::snprintf(text, sizeof text, "%.3f", value);
            break;
        default:
            std::snprintf(text, sizeof text, "%f", value);
            break;
    }
    return text;
}

const char* messy_blank(entry_source& source) {
    static const char* const blanks[] = {" ", " ", " ", "  ", "\t", " \t ", "   ", "\t\t", "\n", " \r\n", "\n\n"};
    // Repeated strings in the table make the plain space likelier. The upper bound is the table's
    // last index and must change with its length.
    return blanks[source.uniform(0, 10)];
}

const char* messy_line_end(entry_source& source) {
    static const char* const ends[] = {"\n", "\n", "\r\n", "\r\n", " \n", "\t\r\n", "\n\n", "\r\n\r\n", " ", "\n \t"};
    // One of these is a lone space, which leaves the next entry on the same line.
    return ends[source.uniform(0, 9)];
}

}  // namespace

text_size write_canonical_script(const std::string& path, std::uint64_t entries, std::uint64_t max_bytes) {
    entry_source source(20240601);
    text_file out(path);
    text_size size;
    char line[512];
    // With a byte limit, `entries` is ignored. The limit is tested between entries, so the last
    // line is whole and may pass it.
    while (max_bytes != 0 ? out.bytes() < max_bytes : size.entries < entries) {
        out.append(line, format_canonical(line, sizeof line, source.next()));
        ++size.entries;
    }
    size.bytes = out.bytes();
    return size;
}

text_size write_messy_script(const std::string& path, std::uint64_t entries) {
    entry_source source(20240601);
    text_file out(path);
    text_size size;
    std::string line;
    for (; size.entries < entries; ++size.entries) {
        const entry e = source.next();
        line.clear();
        if (source.chance(0.05)) line += messy_blank(source);
        // The flag is left out because a line end follows it, not a blank.
        const int integers[5] = {e.kind, e.time, e.d, e.x, e.y};
        for (int value : integers) {
            line += messy_integer(source, value);
            line += messy_blank(source);
        }
        const double reals[3] = {e.angle, e.zx, e.zy};
        for (double value : reals) {
            line += messy_real(source, value);
            line += messy_blank(source);
        }
        line += messy_integer(source, e.flag);
        // The last entry ends its line, so the text ends cleanly.
        line += size.entries + 1 == entries ? "\n" : messy_line_end(source);
        out.append(line);
    }
    size.bytes = out.bytes();
    return size;
}

text_size write_repeater_script(const std::string& path, std::uint64_t entries) {
    entry_source source(19700101);
    text_file out(path);
    text_size size;
    char line[512];
    for (; size.entries < entries; ++size.entries) {
        entry e = source.next();
        // Replaces the kind after next() has made all its draws, at the cost of one more draw per
        // entry.
        e.kind = source.uniform(0, 8);
        // Times run 0, 25, 50 and so on; they fit an int for up to 85899346 entries, the last at
        // 2147483625.
        e.time = static_cast<int>(size.entries * 25);
        out.append(line, format_canonical(line, sizeof line, e));
    }
    size.bytes = out.bytes();
    return size;
}

}  // namespace cuekit::bench
