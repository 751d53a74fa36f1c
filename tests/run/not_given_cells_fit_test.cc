// A pattern element that no cell gives is free and starts where every free
// element starts, from the start the fit computes: the program's run on a
// specification that leaves it out is, file for file, the run on the same
// specification with the element given as free with the default start. The
// same holds for a compact group cell, which leaves its value not given,
// against its (E, V) form. Only the notes that name the elements, the echo
// of the head lines and the times the run measures may differ.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/text_files.h"
#include "support/text_lines.h"

namespace {

struct Pair {
  const char* what;
  const char* example;
  std::string given;      // text of the example replaced in both runs
  std::string not_given;  // what the first run puts there
  std::string free;       // what the second run puts there
  std::size_t after;      // where the search for `given` starts: 0, or past the first model
};

std::string replaced(const std::string& text, const Pair& p, const std::string& with) {
  const std::size_t from = p.after == 0 ? 0 : text.find("***\n") + 4;
  const std::size_t at = text.find(p.given, from);
  EXPECT_NE(at, std::string::npos) << p.given;
  std::string changed = text;
  if (at != std::string::npos) changed.replace(at, p.given.size(), with);
  return changed;
}

bool starts_with(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// The output file without the pattern notes and the computing time.
std::vector<std::string> output_kept(const ProgramRun& run) {
  std::vector<std::string> kept;
  for (const std::string& line : lines_of(read_text(run.path("out"))))
    if (!starts_with(line, "Note: The ") && !starts_with(line, "Note: No ") && !starts_with(line, "Computing time"))
      kept.push_back(line);
  return kept;
}

// The report without the echo of the head lines (the only lines of a run
// that are 256 characters wide) and the processor times of the smoothing.
std::vector<std::string> report_kept(const ProgramRun& run) {
  std::vector<std::string> kept;
  for (const std::string& line : lines_of(run.report))
    if (line.size() != 256 && line.find("time simplex =") == std::string::npos &&
        line.find("time NR at stage") == std::string::npos)
      kept.push_back(line);
  return kept;
}

// Every other file the run left beside its input: tables, exports, records.
std::set<std::string> side_files(const ProgramRun& run) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(run.scratch.dir())) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".inp" && extension != ".out" && extension != ".gof" && extension != ".txt" &&
        entry.path().filename() != "answers")
      names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(NotGivenCells, TheFitIsTheFitOfTheElementGivenFree) {
  const Pair pairs[] = {
      {"a loading row that ends early", "confirmatory_patterns", "(0, 0)   (*, *)\n", "(0, 0)\n", "(0, 0) (*, *)\n",
       0},
      {"an AR lag without its paragraph", "lagged_cor", "AR2 =\n*0.1\n", "", "AR2 =\n?\n", 0},
      {"a compact group cell against its (E, V) form", "confirmatory_patterns", "AR1 =\n*0.5  0\n0     *0.4\n",
       "AR1 =\n#3 0\n0 #3\n", "PARA:A1 =\n(3, *) (0, 0)\n(0, 0) (3, *)\n", 0},
      {"an AR row of the second model that ends early", "nested_models", "AR1 =\n*0.5  *0\n*0    *0.4\n",
       "PARA:A1 =\n(*, *) (*, *)\n(*, *)\n", "PARA:A1 =\n(*, *) (*, *)\n(*, *) (*, *)\n", 1},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.what);
    const std::string text = example_text(p.example);
    const ProgramRun not_given("study", replaced(text, p, p.not_given));
    const ProgramRun free("study", replaced(text, p, p.free));
    ASSERT_EQ(not_given.status, 0) << not_given.console << read_text(not_given.path("out"));
    ASSERT_EQ(free.status, 0) << free.console;
    EXPECT_EQ(output_kept(not_given), output_kept(free));
    EXPECT_EQ(report_kept(not_given), report_kept(free));
    const std::set<std::string> files = side_files(free);
    EXPECT_EQ(side_files(not_given), files);
    EXPECT_GE(files.size(), 5u) << "the tables, exports and records of the run";
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      EXPECT_TRUE(file_bytes(not_given.scratch.dir() / file) == file_bytes(free.scratch.dir() / file));
    }
  }
}

}  // namespace
