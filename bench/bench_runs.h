#pragma once

// Measuring a run: a whole process (Zephane's runner or a reference tool) timed and
// measured the same way, or a step inside this process in wall and CPU time.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "zephane/pdf/engine_loader.h"

namespace zephane::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The CPU time of this process so far, every thread included.
inline double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What a run cost: wall and CPU seconds, and for a process its peak resident memory.
struct Cost {
  double wall = 0;
  double cpu = 0;
  double peak_mb = 0;

  Cost& operator+=(const Cost& other) {
    wall += other.wall;
    cpu += other.cpu;
    peak_mb = std::max(peak_mb, other.peak_mb);
    return *this;
  }
};

// The wall and CPU time `step` takes in this process.
template <typename Step>
Cost measure_step(Step step) {
  const double cpu_start = process_cpu_seconds();
  const Clock::time_point start = Clock::now();
  step();
  return {seconds_since(start), process_cpu_seconds() - cpu_start, 0};
}

inline double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs a program (looked up in PATH) with `environment` added to this one's, standard
// error discarded and standard output written to `output_file` (none: discarded). Aborts
// unless it exits with 0: a benchmark never reports a failed run.
inline Cost run_process(const std::vector<std::string>& arguments,
                        const std::vector<std::pair<std::string, std::string>>& environment = {},
                        const std::string& output_file = "/dev/null") {
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    dup2(out, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) std::abort();
  const double wall = seconds_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "échec de %s (état %d)\n", arguments.front().c_str(), status);
    std::abort();
  }
  return {wall, seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime),
          static_cast<double>(usage.ru_maxrss) / 1024};
}

// A file of the temporary folder holding `bytes`; removed when this goes.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& name, const std::string& bytes)
      : path_(std::filesystem::temp_directory_path() /
              ("zephane-bench-" + std::to_string(getpid()) + "-" + name)) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TemporaryFile() { std::filesystem::remove(path_); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The folder of this benchmark program, where the build puts the runner and the engine.
inline std::filesystem::path program_folder() {
  return pdf::reported_program_path()->parent_path();
}

// The runner of Zephane's tasks beside this program (see run_zephane.cpp).
inline std::string runner() { return (program_folder() / "run_zephane").string(); }

// The engine module the build puts beside the benchmark program.
inline Result<pdf::PdfEngine> engine_beside_program() {
  return pdf::PdfEngine::load(program_folder() / "pdf" / pdf::engine_module_file_name);
}

// A line of the runner's report: "name value" pairs read back by name.
inline double reported(const std::string& report_file, const std::string& name) {
  std::ifstream in(report_file);
  std::string key;
  double value = 0;
  while (in >> key >> value) {
    if (key == name) return value;
  }
  std::fprintf(stderr, "mesure %s absente du rapport\n", name.c_str());
  std::abort();
}

}  // namespace zephane::bench
