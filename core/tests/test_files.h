#pragma once

// Files and tools of the tests: reading a file whole, running an independent tool, and
// temporary folders and files removed at the end of their scope. A file that cannot be
// read and a tool that fails fail the test, so that a check that nothing is left in what
// they give never passes on nothing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

namespace zephane::test_files {

// The file's bytes; a file that cannot be read fails the test and gives nothing.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Standard output of a shell command and its exit status (-1 when it could not be run
// or did not exit).
struct CommandOutput {
  std::string out;
  int status = -1;
};
inline CommandOutput run_command(const std::string& command) {
  CommandOutput result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// Standard output of a tool run by the tests on their own temporary paths; a tool that
// does not succeed fails the test.
inline std::string command_output(const std::string& command) {
  CommandOutput result = run_command(command);
  if (result.status != 0) ADD_FAILURE() << "exit status " << result.status << ": " << command;
  return std::move(result.out);
}

// `name` as unzip takes a member's name literally: its wildcards ("[Content_Types].xml")
// escaped.
inline std::string unzip_literal(const std::string& name) {
  std::string literal;
  for (const char c : name) {
    if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal;
}

// A new empty folder, removed with everything in it; in the temporary folder unless
// `parent` is given.
class TempFolder {
 public:
  TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}
  explicit TempFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / "zephane-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` to `name` inside the folder, making its parent folders.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    if (!(out << bytes)) ADD_FAILURE() << "cannot write " << file;
    return file;
  }

 private:
  std::filesystem::path path_;
};

// A file in the temporary folder, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zephane-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    path_ = pattern;
    std::ofstream out(path_, std::ios::binary);
    if (!(out << bytes)) ADD_FAILURE() << "cannot write " << path_;
  }
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zephane::test_files
