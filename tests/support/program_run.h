#pragma once
// The built program run as a user runs it: in a directory of its own, the
// answers to its prompts piped in, what it writes to the console kept.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/record_count.h"
#include "support/scratch_directory.h"
#include "support/test_paths.h"
#include "support/text_files.h"

// Runs the program in `dir` with the answers written to dir/answers and the
// console to dir/console.txt. Returns its exit status, -1 when it did not exit.
inline int run_program_in(const std::filesystem::path& dir, const std::string& answers) {
  write_text(dir / "answers", answers);
  const std::string command =
      "cd '" + dir.string() + "' && '" + std::string(CORVANTIDE_BINARY) + "' < answers > console.txt 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The specification with `options` added at the end of its first OPTIONS
// statement.
inline std::string with_options(std::string text, const std::string& options) {
  text.insert(text.find(';', text.find("OPTIONS")), options);
  return text;
}

// The example specification examples/<name>.inp as text.
inline std::string example_text(const std::string& name) { return read_text(example_path(name + ".inp")); }

// Files (name, bytes) to place in the run's directory beside its input.
using FilesBeside = std::vector<std::pair<std::string, std::string>>;

// One run on the input file <name>.inp in a scratch directory, with the
// output file <name>.out; the side files are named <name>.<extension>.
struct ProgramRun {
  ScratchDirectory scratch;
  std::string name;
  int status = -1;
  std::string console;
  std::string report;  // <name>.gof; empty when the run did not keep one

  ProgramRun(const std::string& name, const std::string& input, const FilesBeside& beside = {}) : name(name) {
    for (const auto& [file, bytes] : beside) write_text(scratch.dir() / file, bytes);
    write_text(path("inp"), input);
    status = run_program_in(scratch.dir(), name + ".inp\n" + name + ".out\n");
    console = read_text(scratch.path("console.txt"));
    report = read_text(path("gof"));
  }
  std::string path(const std::string& extension) const { return scratch.path(name + "." + extension); }
  // The records of the side file <name>.<extension>, -1 when there is none.
  int records(const std::string& extension) const { return count_records(path(extension)); }
};
