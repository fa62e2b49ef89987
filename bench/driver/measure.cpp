/*
 * Takes one benchmark case from checking outputs to forming ratios. An untimed baseline run comes
 * first, because its stored output is the reference for the others and the input of some. Each
 * remaining contestant is then checked, and those without a failure go on to interleaved timed
 * runs. The failure text acts as the gate between the steps: once set, a contestant is kept out of
 * timing, and ratios use medians only of contestants still marked as timed.
 */
#include "measure.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "child_process.h"
#include "output_check.h"

namespace cuekit::bench {

namespace {

// With the file sink, every timed run of a case writes over this one file.
std::string sink_file(const bench_case& c, const std::string& work_dir) { return work_dir + "/" + c.key + ".stdout"; }

child_run run_of(const bench_case& c, const contestant& k, const std::string& work_dir) {
    child_run run;
    run.argv = k.argv;
    run.input.path = k.stdin_path;
    run.stderr_path = work_dir + "/stderr.txt";
    // Only the file sink gets a stdout_path. For a pipe it stays unset, and check_run adds a
    // capture_path when the output is to be stored.
    if (c.sink == "file") run.stdout_path = sink_file(c, work_dir);
    return run;
}

// Newlines in a file, or none when it cannot be read.
std::uint64_t lines_in(const std::string& path) {
    // Being static keeps these 128 KB off the stack, but also means two threads must not call this
    // at once.
    static char block[1 << 17];
    std::uint64_t lines = 0;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
        lines += static_cast<std::uint64_t>(std::count(block, block + n, '\n'));
    close(fd);
    return lines;
}

// One untimed run that stores the output, which also warms the caches. With the file
// sink the stored output is the very file the command wrote; an empty capture then
// means the sink file, removed afterwards.
bool check_run(const bench_case& c, contestant& k, const std::string& capture, const std::string& work_dir) {
    child_run run = run_of(c, k, work_dir);
    if (c.sink == "file") {
        if (!capture.empty()) run.stdout_path = capture;
    } else {
        run.capture_path = capture.empty() ? "/dev/null" : capture;
    }
    run_outcome outcome = run_child(run);
    k.out_bytes = outcome.out_bytes;
    // Lines have to be counted before the next step, which may remove the file. k.out_bytes, set
    // above, becomes the size that timed runs are held to.
    k.out_lines = c.sink == "file" ? lines_in(run.stdout_path) : outcome.out_lines;
    if (c.sink == "file" && capture.empty()) std::remove(run.stdout_path.c_str());
    if (!succeeded(outcome)) {
        k.failure = describe_failure(outcome, run.stderr_path);
        return false;
    }
    return true;
}

void timed_runs(bench_case& c, int repeats, const std::string& work_dir) {
    std::vector<contestant*> field;
    for (contestant& k : c.contestants)
        if (k.failure.empty()) {
            // Set for each contestant that passed its check. A single bad timed run clears it for
            // good, and later rounds skip that contestant.
            k.timed = true;
            field.push_back(&k);
        }
    const std::size_t n = field.size();
    for (int r = 0; r < repeats; ++r) {
        // A different contestant leads each round, so none always runs first or after the same one.
        for (std::size_t i = 0; i < n; ++i) {
            // With three contestants, round 0 runs 0 1 2, round 1 runs 1 2 0 and round 2 runs 2 0
            // 1.
            contestant& k = *field[(i + static_cast<std::size_t>(r)) % n];
            if (!k.timed) continue;
            child_run run = run_of(c, k, work_dir);
            run_outcome outcome = run_child(run);
            // Timed output is not compared byte for byte; matching the byte count of the checked
            // run is the test here.
            if (!succeeded(outcome) || outcome.out_bytes != k.out_bytes) {
                k.timed = false;
                k.failure = succeeded(outcome) ? "a timed run wrote " + std::to_string(outcome.out_bytes) +
                                                     " bytes, the checked run " + std::to_string(k.out_bytes)
                                               : describe_failure(outcome, run.stderr_path);
                continue;
            }
            k.seconds.push_back(outcome.seconds);
            k.user_seconds.push_back(outcome.user_seconds);
            k.system_seconds.push_back(outcome.system_seconds);
            if (outcome.peak_rss_kb > k.peak_rss_kb) k.peak_rss_kb = outcome.peak_rss_kb;
        }
    }
    if (c.sink == "file") std::remove(sink_file(c, work_dir).c_str());
}

}  // namespace

void measure_case(bench_case& c, int repeats, const std::string& work_dir) {
    // Position decides the role: ours is first and the baseline second, so a case needs at least
    // two contestants.
    contestant& ours = c.contestants[0];
    contestant& baseline = c.contestants[1];
    const std::string reference = work_dir + "/" + c.key + ".baseline.out";

    if (!check_run(c, baseline, reference, work_dir)) {
        c.notes.push_back("not measured: the baseline failed: " + baseline.failure);
        std::remove(reference.c_str());
        return;
    }
    c.output_bytes = baseline.out_bytes;
    c.output_lines = baseline.out_lines;
    // An expected_lines of zero turns this check off.
    if (c.expected_lines != 0 && c.output_lines != c.expected_lines) {
        c.notes.push_back("not measured: the baseline wrote " + std::to_string(c.output_lines) + " lines, not " +
                          std::to_string(c.expected_lines) + ", so it did not read the whole input");
        std::remove(reference.c_str());
        return;
    }

    for (contestant& k : c.contestants) {
        if (&k == &baseline) continue;
        const std::string capture = work_dir + "/" + c.key + "." + k.name + ".out";
        if (!k.compare_output) {
            // cat and copy move the reference bytes themselves (the input, or the baseline's output);
            // what they wrote is checked against what they read.
            if (k.stdin_path.empty()) k.stdin_path = reference;
            if (!check_run(c, k, capture, work_dir)) {
                k.check = "failed: " + k.failure;
            } else {
                std::string difference = first_difference(capture, k.stdin_path);
                if (difference.empty()) {
                    k.check = "moves the same bytes";
                } else {
                    k.failure = "its output differs from its input: " + difference;
                    k.check = "failed: " + k.failure;
                }
            }
            std::remove(capture.c_str());
            continue;
        }
        if (!check_run(c, k, capture, work_dir)) {
            k.check = "failed: " + k.failure;
            std::remove(capture.c_str());
            continue;
        }
        std::string difference = first_difference(capture, reference);
        if (difference.empty()) {
            k.check = "same bytes as the baseline";
            std::remove(capture.c_str());
        } else {
            // A differing output is kept so that it can be looked at. Only for ours does it block
            // timing; another contestant is still timed, with the difference recorded in its
            // check.
            k.check = difference + " (kept in " + capture + ")";
            if (&k == &ours) k.failure = "output differs from the baseline";
        }
    }
    baseline.check = "reference";

    // Without a valid run of ours there is no ratio to form, so the case ends here with `measured`
    // still unset.
    if (!ours.failure.empty()) {
        c.notes.push_back("not timed: ours: " + ours.check);
        std::remove(reference.c_str());
        return;
    }

    c.bytes = c.rate_on_input ? c.input_bytes : c.output_bytes;
    c.entries = c.rate_on_input ? c.input_entries : c.output_lines;
    timed_runs(c, repeats, work_dir);
    // The reference has to last until now, since contestants that were given it as standard input
    // read it again in each timed run.
    std::remove(reference.c_str());

    for (const contestant& k : c.contestants)
        if (!k.failure.empty() && &k != &ours) c.notes.push_back(k.name + " not timed: " + k.failure);
    if (!ours.timed) {
        c.notes.push_back("ours failed in a timed run: " + ours.failure);
        return;
    }
    c.measured = true;
    const double our_time = summarize(ours.seconds).median;
    for (comparison& cmp : c.comparisons) {
        const contestant* other = find_contestant(c, cmp.against);
        if (other == nullptr || !other->timed) continue;
        const double their_time = summarize(other->seconds).median;
        // A skipped comparison leaves its value untouched, and this test also rules out dividing
        // by zero.
        if (our_time <= 0 || their_time <= 0) continue;
        // Speedup puts the other's time on top: 2.0 s against our 0.5 s gives 4. The other kind
        // inverts the ratio and gives 0.25.
        cmp.value = cmp.kind == ratio_kind::speedup ? their_time / our_time : our_time / their_time;
    }
    const contestant* copy = find_contestant(c, "copy");
    if (baseline.timed && copy != nullptr && copy->timed) {
        const double copy_time = summarize(copy->seconds).median;
        // The baseline's time over that of a plain copy: 3.0 s against 0.6 s gives a ceiling of 5.
        if (copy_time > 0) c.ceiling = summarize(baseline.seconds).median / copy_time;
    }
}

}  // namespace cuekit::bench
