// The closing sections of the main path: the correlated-shock
// representation, the confirmatory record and the shock-factor
// representation, on the exact lagged correlations of the two-factor
// ARMA(1,1) model of tests/fixtures/analysis/explore, whose correlated-shock
// representation make_explore_fixtures.py computed with numpy.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "explore_test_support.h"
#include "support/name_lists.h"
#include "support/text_lines.h"

namespace {

std::string arma11_specification(const std::string& options) {
  return "TITLE = Two ARMA(1,1) factors\nOPTIONS = DATA=COR, NT=3000, MV=6, NF=2, NAR=1, NMA=1, NLAG=3, NSUB=1, " +
         options + ";\nMNAMES = Y1, Y2, Y3, Y4, Y5, Y6;\nFNAMES = F1, F2;\n" +
         "LAMBDA =\n? 0\n? 0\n? 0\n0 ?\n0 ?\n0 ?\nAR1 =\n? 0\n0 ?\nMA1 =\n? 0\n0 ?\nPSI =\n?\n? ?\n***\n" +
         read_fixture("explore/arma11_population.cor");
}

// "After    S lags = " and the largest difference.
double shock_difference(const std::string& report) {
  const std::size_t at = report.find("After ");
  if (at == std::string::npos) return -1.0;
  std::istringstream in(report.substr(report.find("lags = ", at) + 7));
  double d = -1.0;
  in >> d;
  return d;
}

}  // namespace

TEST(ClosingSections, ConfirmatoryCorrelatedShocksMatchNumpy) {
  ExploreRun a(arma11_specification("TYPE=2, PRINT=3"));
  a.fit();
  const std::vector<std::string> lines = lines_of(a.report.str());
  std::istringstream reference(read_fixture("explore/arma11.shocks"));
  std::size_t k = line_with(lines, "* Correlated shock representation of ARMA process *");
  ASSERT_LT(k, lines.size());
  EXPECT_LT(line_with(lines, "| Correlated shcok representation of ARMA process: Lagged shock correlations |", k),
            lines.size());
  for (int lag = 0; lag <= 1; ++lag) {
    SCOPED_TRACE(lag);
    k = line_with(lines, " lag  " + std::to_string(lag), k);
    const Matrix printed = printed_matrix(lines, k, numbered_names("F", 2), 2);
    const Matrix expected = read_matrix_text(reference, 2, 2);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_NEAR(printed(i, j), expected(i, j), 1.5e-3);
  }
  k = line_with(lines, "| Correlated shock representation of ARMA process: shock standard deviations |", k);
  ASSERT_LT(k, lines.size());
  const Matrix sd = printed_matrix(lines, k, numbered_names("F", 2), 1);
  const Matrix expected_sd = read_matrix_text(reference, 1, 2);
  for (int i = 1; i <= 2; ++i) EXPECT_NEAR(sd(i, 1), expected_sd(1, i), 1.5e-3);
  EXPECT_EQ(count_of(a.report.str(), "Correlated shock representation of ARMA process: Lagged shock correlations"), 0);
}

// PRINT selects sections 1 and 2; the record of a confirmatory fit holds
// the fitted solution; SHOCK adds the shock-factor check, whose difference
// shrinks as more lags are kept.
TEST(ClosingSections, PrintLevelsRecordAndShockFactorCheck) {
  struct Case {
    std::string options;
    int shocks;   // the correlated-shock section
    int implied;  // the implied manifest matrices
    bool shock_factor;
  };
  double previous = 1.0;
  for (const Case& c : {Case{"PRINT=1", 0, 0, false}, Case{"PRINT=2, SHOCK=2", 0, 1, true},
                        Case{"PRINT=3, SHOCK=8", 1, 1, true}, Case{"PRINT=2, SHOCK=-1000", 0, 1, false}}) {
    SCOPED_TRACE(c.options);
    ExploreRun a(arma11_specification("TYPE=2, " + c.options));
    a.fit();
    const std::string report = a.report.str();
    EXPECT_EQ(count_of(report, "Lagged shock correlations"), c.shocks);
    EXPECT_EQ(count_of(report, "Manifest variable autocorrelation matrices implied by the model"), c.implied);
    EXPECT_EQ(count_of(report, "Discrepancy function"), 1);
    EXPECT_EQ(count_of(report, "Shock-factor representation of process factor analysis model"), c.shock_factor ? 1 : 0);
    if (c.shock_factor) {
      const double d = shock_difference(report);
      EXPECT_GE(d, 0.0);
      EXPECT_LT(d, previous);
      previous = d;
    }
    const ModelSpecification& spec = a.run.model1;
    const std::vector<FitResultRecord> records = a.sample_records();
    ASSERT_EQ(records.size(), 1u);
    const FitResultRecord& r = records[0];
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= 6; ++i) EXPECT_EQ(r.loadings(i, j), spec.loadval(i, j));
      for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(r.psi(i, j), spec.psival(i, j));
        EXPECT_EQ(r.B(1, i, j), spec.Bval(1, i, j));
        EXPECT_EQ(r.phi(3, i, j), a.run.fit1.phival(3, i, j));
      }
    }
  }
  EXPECT_LT(previous, 1e-3);
}

// An exploratory ARMA fit reports the rotated solution's shocks under the
// exploratory headings; its shock-factor representation, built from the
// rotated copy, reproduces the fit's implied correlations, and the value
// arrays keep the fitted solution.
TEST(ClosingSections, ExploratoryRotatedSolutionFeedsTheRepresentations) {
  ExploreRun a(arma11_specification("TYPE=1, ROT=3, RTYPE=2, PRINT=3, SHOCK=12"));
  a.fit();
  const std::string report = a.report.str();
  EXPECT_EQ(count_of(report, "| Correlated shock representation of ARMA process: Lagged shock correlations |"), 1);
  EXPECT_EQ(count_of(report, "| Correlated shock representation of ARMA process: Shock standard deviations |"), 1);
  EXPECT_EQ(count_of(report, "* Correlated shock representation of ARMA process *"), 0);
  EXPECT_LT(shock_difference(report), 1e-3);
  EXPECT_GE(shock_difference(report), 0.0);
  const std::vector<FitResultRecord> records = a.sample_records();
  ASSERT_EQ(records.size(), 1u);
  const ModelSpecification& spec = a.run.model1;
  // The value arrays still imply what the stored rotated solution implies.
  EXPECT_LT(max_abs_difference(implied_manifest(spec.loadval, a.run.fit1.phival, spec.epsval, 3),
                               implied_manifest(records[0].loadings, records[0].phi, records[0].eps, 3), 3),
            1e-10);
}
