// Every example of examples/ run as a user runs it (a copy in a directory of
// its own, the two file names answered at the prompts): the run ends
// normally and its output file ends with the bootstrap results, the
// standard errors and confidence limits, a note on the bootstrap fits that
// ended unconverged or outside the stationary or invertible region, or
// converged with a parameter left out as redundant, when there are any
// (confirmatory_patterns.inp has some), no note on the memory of the
// simulated factor process (every example's is short), and for
// nested_models.inp the test section with its R script and test statistics.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/program_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"

namespace {

TEST(ExamplesEndToEnd, EveryExampleEndsWithItsBootstrapResults) {
  struct Example {
    const char* name;
    const char* intervals;  // the heading of the printed confidence limits
    bool test;
    bool failed_fits;       // some bootstrap fits end unconverged or outside the region
  };
  const Example examples[] = {{"exploratory_raw", " * 90%   Percentile CIs *", false, false},
                              {"confirmatory_patterns", " * 90%   Bias corrected CIs *", false, true},
                              {"ordinal_polychor", " * 90%   Bias corrected CIs *", false, false},
                              {"lagged_cor", " * 90%   Bias corrected CIs *", false, false},
                              {"nested_models", " * 90%   Bias corrected CIs *", true, false}};
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    const ProgramRun run(e.name, read_required_text(example_path(std::string(e.name) + ".inp")));
    ASSERT_EQ(run.status, 0) << run.console;
    const std::string out = read_text(run.path("out"));
    EXPECT_EQ(count_of(out, " * Bootstrap Standard Errors *\n"), 1);
    EXPECT_EQ(count_of(out, std::string(e.intervals) + "\n"), 1);
    EXPECT_EQ(count_of(out, " * Bootstrap Test Statistics *\n"), e.test ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(run.path("r")), e.test);
    // The note counts the status flags of the 50 bootstrap fits of the one
    // data set as the bpk file exports them (a flag line holds no exponent).
    int unconverged = 0, outside = 0, both = 0, redundant = 0, redundant_outside = 0, flagged = 0;
    for (const std::string& line : lines_of(read_text(run.path("bpk")))) {
      if (line.find('E') != std::string::npos) continue;
      std::istringstream fields(line);
      std::array<int, 9> NFLAG{};
      for (int& flag : NFLAG) fields >> flag;
      const bool u = NFLAG[6] != 0, o = NFLAG[4] != 0 || NFLAG[5] != 0, r = !u && NFLAG[7] > 0;
      unconverged += u;
      outside += o;
      both += u && o;
      redundant += r;
      redundant_outside += r && o;
      flagged += u || o || r;
    }
    EXPECT_EQ(flagged > 0, e.failed_fits);
    const auto n = [](int count) { return std::to_string(count); };
    const auto of_them = [&n](int group, int overlap, const std::string& where) {
      return group > 0 ? ", " + n(overlap) + " of them " + where : std::string();
    };
    EXPECT_EQ(count_of(out, " Data set 1 : " + n(flagged) + " of 50 bootstrap fits flagged: " + n(unconverged) +
                                " ended unconverged; " + n(outside) +
                                " with AR weights that are not stationary or MA weights that are not invertible" +
                                of_them(outside, both, "unconverged") + "; " + n(redundant) +
                                " converged with a parameter left out as redundant" +
                                of_them(redundant, redundant_outside, "with such weights") +
                                "\n Data set 1 : these fits are included in the standard errors and limits below\n"),
              e.failed_fits ? 1 : 0);
    EXPECT_EQ(count_of(out, "bootstrap fits flagged"), e.failed_fits ? 1 : 0);
    EXPECT_EQ(count_of(out, "cannot show the correlations this fit implies"), 0);
    if (!e.test) continue;
    EXPECT_NE(out.find("The R code is contained in the file " + std::string(80 - 15, ' ') + "nested_models.r\n"),
              std::string::npos);
    EXPECT_NE(run.console.find(" A Semi-parametric Method of Smoothing Test Reference Distributions         1\n"),
              std::string::npos);
    // One data set of 50 bootstrap statistics: the sample value and five lines of ten.
    EXPECT_EQ(lines_of(read_text(run.path("tts"))).size(), 6u);
    const std::string script = read_text(run.path("r"));
    EXPECT_NE(script.find(" Xtemp\n"), std::string::npos);
    EXPECT_NE(script.find(" hx <- seq(0.001,1,length= 50 )\n"), std::string::npos);
  }
}

}  // namespace
