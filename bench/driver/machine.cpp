/*
 * Gathers the facts that identify the host and toolchain, and asks a command for its version line.
 * The facts come from /proc, system calls, glibc and build-time macros. The version line comes
 * from running the command as a child with its output kept in the work directory, then reading
 * back the start of that file.
 */
#include "machine.h"

#include <cstdio>
#include <cstring>
#include <gnu/libc-version.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "child_process.h"

namespace cuekit::bench {

namespace {

std::string trim(std::string text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    // Text made only of blanks has no first kept character, so it returns empty before end is
    // used.
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::string cpu_model() {
    std::FILE* info = std::fopen("/proc/cpuinfo", "r");
    if (info == nullptr) return "unknown CPU";
    char line[512];
    std::string model = "unknown CPU";
    while (std::fgets(line, sizeof line, info) != nullptr) {
        if (std::strncmp(line, "model name", 10) == 0) {
            const char* colon = std::strchr(line, ':');
            if (colon != nullptr) model = trim(colon + 1);
            // The first match is enough, as /proc/cpuinfo repeats the line for each logical CPU.
            break;
        }
    }
    std::fclose(info);
    return model;
}

std::string read_text_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return {};
    char text[512];
    std::size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    return std::string(text, n);
}

}  // namespace

machine_description describe_machine() {
    machine_description m;
    m.cpu = cpu_model();
    cpu_set_t set;
    CPU_ZERO(&set);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    // The affinity mask leaves out CPUs this process may not use: pinned to 4 of 16, it reports 4.
    // The online count is only the fallback.
    m.logical_cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : static_cast<int>(online);
    utsname names{};
    if (uname(&names) == 0) m.kernel = std::string(names.sysname) + " " + names.release + " " + names.machine;
    m.libc = std::string("glibc ") + gnu_get_libc_version();
    m.cxx_compiler = CUEKIT_BENCH_CXX_COMPILER;
    m.c_compiler = CUEKIT_BENCH_C_COMPILER;
    m.build = CUEKIT_BENCH_BUILD;
    return m;
}

std::string first_output_line(const std::string& path, const std::string& argument, const std::string& work_dir) {
    child_run run;
    run.argv = {path, argument};
    run.capture_path = work_dir + "/version.txt";
    run.stderr_path = work_dir + "/version.err";
    run_outcome outcome = run_child(run);
    if (!outcome.started) return {};
    std::string text = read_text_file(run.capture_path);
    // Standard error is tried when standard output was empty, since some commands print their
    // version there.
    if (text.empty()) text = read_text_file(run.stderr_path);
    return trim(text.substr(0, text.find('\n')));
}

}  // namespace cuekit::bench
