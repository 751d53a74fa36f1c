// Confidence limits in the output file as a user sees them: a limit too
// wide for its interval field keeps its digits, and limits that cannot be
// formed show asterisks with a note. The tou file, which carries every
// limit in exponent form, is the reference for what the output file shows.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/text_lines.h"

namespace {

// The numbers of every tou row: k, estimate, SE, then the lower and upper
// limits (normal theory at 90% first).
std::vector<std::vector<double>> tou_rows(const ProgramRun& run) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : lines_of(read_text(run.path("tou")))) rows.push_back(numbers_after(line, 0));
  return rows;
}

constexpr std::size_t kSe = 2;
constexpr std::size_t kNormalLower90 = 3;

// nested_models.inp without its second model and its test: ARMA(3, 3)
// factors, resampled in moving blocks, whose weights of the higher lags the
// data hardly determine, so that their limits lie far apart.
std::string wide_ma_limits() {
  std::string text = example_text("nested_models");
  const std::size_t first_end = text.find("***\n") + 4;
  text.erase(first_end, text.find("***\n", first_end) + 4 - first_end);
  text.replace(text.find("NAR=1, NLAG=1"), 13, "NAR=3, NMA=3, NLAG=6");
  text.replace(text.find("BOOTTEST=2"), 10, "BOOTTYPE=MBB, CITYPE=NORMAL");
  std::string weights;
  for (const char* lag : {"AR2", "AR3", "MA1", "MA2", "MA3"}) weights += std::string(lag) + " =\n*0.1  0\n0     *0.1\n";
  text.insert(text.find("PSI ="), weights);
  return text;
}

TEST(ReportFields, ALimitBelowMinusTenKeepsItsDigitsInTheIntervalMatrices) {
  const ProgramRun run("wide", wide_ma_limits());
  ASSERT_EQ(run.status, 0) << run.console;
  const std::string out = read_text(run.path("out"));
  // The lower bounds of the printed intervals, as numbers.
  std::vector<double> printed;
  const std::regex lower_bound(R"(\(\s*(-?[0-9.]+);)");
  for (std::sregex_iterator m(out.begin(), out.end(), lower_bound), end; m != end; ++m)
    printed.push_back(std::stod((*m)[1]));
  int wide = 0;
  for (const std::vector<double>& row : tou_rows(run)) {
    const double lower = row[kNormalLower90];
    if (lower > -9.995) continue;
    ++wide;
    SCOPED_TRACE(lower);
    bool shown = false;
    for (double x : printed) shown = shown || std::abs(x - lower) <= 0.05 + 1e-4 * std::abs(lower);
    EXPECT_TRUE(shown);
  }
  EXPECT_GT(wide, 0) << "no limit of this case needs more than the five characters of its field";
  EXPECT_FALSE(std::regex_search(out, std::regex(R"(\*{5};|\*{6}\))")));
}

TEST(ReportFields, UnavailableNormalTheoryLimitsGetANote) {
  // The two factors of nested_models.inp are independent (diagonal AR
  // weights and Psi), so their covariance and cross correlations are 0 in
  // every fit: a standard error below 1e-10, and no normal-theory limits on
  // the Fisher z scale.
  const ProgramRun run("nested_models", with_options(example_text("nested_models"), ", CITYPE=NORMAL"));
  ASSERT_EQ(run.status, 0) << run.console;
  const std::vector<std::vector<double>> rows = tou_rows(run);
  int unavailable = 0;
  for (const std::vector<double>& row : rows) {
    if (row[kNormalLower90] != 1e11) continue;
    ++unavailable;
    EXPECT_LT(row[kSe], 1e-10);
  }
  ASSERT_GT(unavailable, 0);
  const std::string n = std::to_string(unavailable);
  const std::string out = read_text(run.path("out"));
  EXPECT_EQ(count_of(out, "\n Data set 1 : normal-theory limits are unavailable for " + n + " of the " +
                              std::to_string(rows.size()) +
                              " quantities, shown as asterisks (1e+11 in the tou file):\n " + n +
                              " : their bootstrap standard error is below 1e-10, too small to form limits on the "
                              "Fisher z or logit scale\n"),
            1);
  EXPECT_GT(count_of(out, "(*****;******)"), 0);
}

}  // namespace
