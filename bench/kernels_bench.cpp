// The entry-line library's kernels, timed alone with google-benchmark: reading
// canonical and messy text with the reader, as the programs read it from a
// file descriptor, once with each kernel table the processor runs, and
// formatting entries with format_entry. The texts are made here from fixed
// seeds.
//
//   build/bench/bin/cuekit-kernels-bench [--benchmark_filter=read]
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cuekit/entry_reader.h"
#include "cuekit/entry_writer.h"
#include "cuekit/input_stream.h"
#include "cuekit/script_entry.h"
#include "kernels/dispatch.h"
#include "read/reader_state.h"

namespace {

constexpr std::size_t sample_entries = 200000;

// Entries like those the programs' benchmark feeds them (bench/script_inputs.py):
// kinds 0 to 12, times on both sides of 8000 and 14300, angles falling without bound.
std::vector<cuekit::script_entry> make_entries(std::size_t n) {
    std::mt19937_64 random(20240601);
    auto integer = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    std::vector<cuekit::script_entry> entries(n);
    for (cuekit::script_entry& e : entries) {
        e.kind = integer(0, 12);
        e.time = integer(0, 99) == 0 ? integer(-5000, -1) : integer(0, 30000);
        e.d = integer(0, 1) == 0 ? 40 : integer(-1000, 100000);
        e.x = integer(-50, 50);
        e.y = integer(-50, 50);
        e.angle = integer(0, 99) == 0 ? real(-9e8, 9e8) : real(-700.0, 0.02);
        e.zx = real(0.26, 0.34);
        e.zy = real(0.26, 0.34);
        e.flag = integer(0, 1);
    }
    return entries;
}

std::string canonical_text(const std::vector<cuekit::script_entry>& entries) {
    std::string text(entries.size() * 64, '\0');
    char* p = text.data();
    for (const cuekit::script_entry& e : entries) p = cuekit::format_entry(p, e);
    text.resize(static_cast<std::size_t>(p - text.data()));
    return text;
}

// The same entries as any reader must take them: signs, leading zeros,
// exponents, long reals, tabs, runs of blanks, CR-LF and entries across lines.
std::string messy_text(const std::vector<cuekit::script_entry>& entries) {
    static const char* const blanks[] = {" ", " ", "  ", "\t", " \t ", "\n", " \r\n"};
    static const char* const ends[] = {"\n", "\r\n", " \n", "\n\n", " "};
    static const char* const reals[] = {"%.6e", "%.10E", "%+.9f", "%.17g", "%.3f", "%f", "%f"};
    std::mt19937_64 random(19700101);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::string text;
    char field[64];
    for (const cuekit::script_entry& e : entries) {
        const int integers[6] = {e.kind, e.time, e.d, e.x, e.y, e.flag};
        for (int i = 0; i < 5; ++i) {
            std::snprintf(field, sizeof field, pick(3) == 0 ? "%+04d" : "%d", integers[i]);
            (text += field) += blanks[pick(std::size(blanks))];
        }
        for (double value : {e.angle, e.zx, e.zy}) {
            std::snprintf(field, sizeof field, reals[pick(std::size(reals))], value);
            (text += field) += blanks[pick(std::size(blanks))];
        }
        std::snprintf(field, sizeof field, "%d", integers[5]);
        (text += field) += ends[pick(std::size(ends))];
    }
    return text + "\n";
}

// A text in a memfd, so that the reader takes it from a file descriptor with
// read(), as the programs do, without a pipe's writer beside it.
class text_fd {
public:
    explicit text_fd(const std::string& text) : fd_(memfd_create("cuekit-kernels-bench", MFD_CLOEXEC)), size_(text.size()) {
        for (std::size_t done = 0; fd_ >= 0 && done < text.size();) {
            ssize_t n = write(fd_, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    ~text_fd() {
        if (fd_ >= 0) close(fd_);
    }
    text_fd(const text_fd&) = delete;
    text_fd& operator=(const text_fd&) = delete;

    // The descriptor, read from the start again.
    int rewound() const { return lseek(fd_, 0, SEEK_SET) == 0 ? fd_ : -1; }
    std::size_t size() const { return size_; }

private:
    int fd_;
    std::size_t size_;
};

const std::vector<cuekit::script_entry>& entries() {
    static const std::vector<cuekit::script_entry> sample = make_entries(sample_entries);
    return sample;
}

const text_fd& text_of(bool messy) {
    static const text_fd canonical(canonical_text(entries()));
    static const text_fd untidy(messy_text(entries()));
    return messy ? untidy : canonical;
}

using cuekit::detail::kernel_set;

// Every entry of the text with read_entry, which converts all nine fields.
void read_entries(benchmark::State& state, const kernel_set& set, bool messy) {
    const text_fd& text = text_of(messy);
    cuekit::script_entry e{};
    std::uint64_t read = 0;
    for (auto _ : state) {
        cuekit::input_stream in(text.rewound());
        cuekit::entry_reader reader(in);
        cuekit::detail::use_kernels(reader, set);
        while (read_entry(reader, e) == 0) ++read;
        if (!reader.clean_end()) state.SkipWithError("the text did not read to a clean end");
        benchmark::DoNotOptimize(e);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
    state.SetItemsProcessed(static_cast<std::int64_t>(read));
}

// The filters' read: runs of canonical lines handed over as text, other
// entries converted.
void read_runs(benchmark::State& state, const kernel_set& set, bool messy) {
    const text_fd& text = text_of(messy);
    cuekit::script_entry e{};
    static cuekit::canonical_run run;
    std::uint64_t read = 0;
    for (auto _ : state) {
        cuekit::input_stream in(text.rewound());
        cuekit::entry_reader reader(in);
        cuekit::detail::use_kernels(reader, set);
        for (cuekit::read_outcome r; (r = read_entry_run(reader, e, run)) != cuekit::read_outcome::failed;)
            read += r == cuekit::read_outcome::canonical ? run.count : 1;
        if (!reader.clean_end()) state.SkipWithError("the text did not read to a clean end");
        benchmark::DoNotOptimize(run);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
    state.SetItemsProcessed(static_cast<std::int64_t>(read));
}

// Entry lines formatted into a buffer, as write_entry does in the output
// stream's. The writer has one way only, so this runs once.
void format_entries(benchmark::State& state) {
    const std::vector<cuekit::script_entry>& sample = entries();
    constexpr std::size_t batch = 4096;
    std::vector<char> buffer(batch * cuekit::max_entry_line);
    std::size_t bytes = 0, next = 0;
    for (auto _ : state) {
        char* p = buffer.data();
        for (std::size_t i = 0; i < batch; ++i, next = next + 1 == sample.size() ? 0 : next + 1)
            p = cuekit::format_entry(p, sample[next]);
        bytes += static_cast<std::size_t>(p - buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(batch * state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
    for (const kernel_set* set : cuekit::detail::all_kernel_sets) {
        if (!cuekit::detail::processor_runs(*set)) {
            std::printf("not run: the %s kernels (this processor lacks them)\n", set->name);
            continue;
        }
        const std::string suffix = std::string("/") + set->name;
        for (bool messy : {false, true}) {
            const std::string text = messy ? "/messy" : "/canonical";
            benchmark::RegisterBenchmark(("read_entry" + text + suffix).c_str(), read_entries, std::cref(*set), messy);
            benchmark::RegisterBenchmark(("read_entry_run" + text + suffix).c_str(), read_runs, std::cref(*set), messy);
        }
    }
    benchmark::RegisterBenchmark("format_entry", format_entries);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
