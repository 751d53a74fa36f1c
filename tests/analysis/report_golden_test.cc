// The report of whole example runs against golden files: the program runs
// as a user would run it, and the report sections that follow the estimates
// of the fit to the observed data, up to the end of its residual report,
// are compared line by line. Lines
// must match exactly or, token by token, hold the same texts and numbers
// that differ by at most 1e-8 (values at rounding-noise level, and the
// free-format lines, whose spacing is free).
//
// The golden files were made by this test with CORVANTIDE_UPDATE_GOLDEN=1
// and checked section by section against the report layouts; the solution
// agrees with the fit's own printout under "OLS estimates", and the
// residuals equal the data matrices minus the implied ones.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/golden_report.h"
#include "support/program_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"
#include "util/matrix.h"

namespace {

// Runs the program on the specification with KILLFILE=3 added, in a
// scratch directory, and returns the report file.
std::string run_program(const std::filesystem::path& input, const std::string& name) {
  const ProgramRun run(name, with_options(read_text(input), ", KILLFILE=3"));
  EXPECT_EQ(run.status, 0) << run.console;
  return run.report;
}

// The report sections of the observed-data fit that follow its estimates:
// from `back` lines before the first line equal to marker to the dash line
// that closes the first residual report.
std::vector<std::string> report_sections(const std::string& report, const std::string& marker, std::size_t back) {
  const std::vector<std::string> lines = lines_from_marker(report, marker, back);
  if (lines.empty()) return {};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("Effective number of parameters", 0) != 0) continue;
    for (std::size_t j = i + 1; j < lines.size(); ++j)
      if (lines[j] == std::string(80, '-')) return {lines.begin(), lines.begin() + static_cast<long>(j) + 1};
  }
  ADD_FAILURE() << "no residual report";
  return {};
}

void compare_with_golden(const std::vector<std::string>& lines, const std::string& golden_name) {
  compare_with_golden_file(lines, fixture_path("analysis/report/" + golden_name));
}

TEST(ReportGolden, ConfirmatoryArmaExample) {
  const std::string report =
      run_program(example_path("confirmatory_patterns.inp"), "confirmatory_patterns");
  // From the dash line before the time-series fit measures.
  compare_with_golden(report_sections(report, " | Subject   1 |", 2), "confirmatory_patterns_report.txt");
}

TEST(ReportGolden, OneFactorExploratoryArma) {
  const std::string report = run_program(
      fixture_path("analysis/report/one_factor_exploratory.inp"), "one_factor");
  compare_with_golden(report_sections(report, " | Rotation is not possible when there is only one factor. |", 1),
                      "one_factor_exploratory_report.txt");
}

// The matrices of lags 0..L printed after the boxed heading: each "lag"
// line is followed by a line of names and p rows of numbers.
std::vector<Matrix> printed_lag_matrices(const std::vector<std::string>& lines, const std::string& heading, int L,
                                         int p) {
  std::vector<Matrix> matrices;
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != heading) ++at;
  for (int k = 0; k <= L && at < lines.size(); ++k) {
    while (at < lines.size() && lines[at].rfind(" lag ", 0) != 0) ++at;
    if (at + 1 + static_cast<std::size_t>(p) >= lines.size()) break;
    Matrix x(p, p);
    for (int i = 1; i <= p; ++i) {
      const std::vector<double> row = numbers_after(lines[at + 1 + static_cast<std::size_t>(i)], 11);
      EXPECT_EQ(row.size(), static_cast<std::size_t>(p));
      for (int j = 1; j <= p && j <= static_cast<int>(row.size()); ++j) x(i, j) = row[static_cast<std::size_t>(j - 1)];
    }
    matrices.push_back(x);
    ++at;
  }
  return matrices;
}

// The residual matrices of the report are its data matrices less its
// implied ones, each printed to three decimals.
TEST(ReportGolden, ResidualsAreObservedMinusImpliedToPrintPrecision) {
  const std::vector<std::string> lines = lines_of(
      run_program(example_path("confirmatory_patterns.inp"), "residual_check"));
  const int L = 2, p = 6;
  const auto observed = printed_lag_matrices(lines, " | Manifest variable autocorrelation matrices |", L, p);
  const auto implied =
      printed_lag_matrices(lines, " | Manifest variable autocorrelation matrices implied by the model |", L, p);
  const auto residual = printed_lag_matrices(lines, " | Manifest variable autocorrelation residual matrices |", L, p);
  ASSERT_EQ(observed.size(), 3u);
  ASSERT_EQ(implied.size(), 3u);
  ASSERT_EQ(residual.size(), 3u);
  for (int k = 0; k <= L; ++k)
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= p; ++j) {
        const std::size_t lag = static_cast<std::size_t>(k);
        EXPECT_NEAR(residual[lag](i, j), observed[lag](i, j) - implied[lag](i, j), 0.0015 + 1e-12)
            << "lag " << k << " cell " << i << ", " << j;
      }
}

}  // namespace
