#pragma once
// The built program run as a user runs it: in a directory of its own, the
// answers to its prompts piped in, what it writes to the console kept.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch_directory.h"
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

// One run on the input file <name>.inp in a scratch directory, with the
// output file <name>.out; the side files are named <name>.<extension>.
struct ProgramRun {
  ScratchDirectory scratch;
  std::string name;
  int status = -1;
  std::string console;
  std::string report;  // <name>.gof; empty when the run did not keep one

  ProgramRun(const std::string& name, const std::string& input) : name(name) {
    write_text(path("inp"), input);
    status = run_program_in(scratch.dir(), name + ".inp\n" + name + ".out\n");
    console = read_text(scratch.path("console.txt"));
    report = read_text(path("gof"));
  }
  std::string path(const std::string& extension) const { return scratch.path(name + "." + extension); }
};
