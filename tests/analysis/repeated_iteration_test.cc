// Fits whose iteration ends unconverged, whatever their start, are iterated
// once more from weights halved into the stationary and invertible region.
//
// Fixtures (tests/fixtures/analysis/): the lagged correlations of simulated
// series of one persistent ARMA(1,1) factor (AR 0.95, MA -0.8, 1500
// occasions, NLAG 3), written by make_persistent_arma.py --cor for seeds 9,
// 18 and 21, and one parametric bootstrap sample of seed 143 (record 34 of
// its run's blc file), written by make_persistent_arma.py --sample;
// persistent_arma_reference.txt holds the constrained least-squares minimum
// of each, from the independent scipy fit fit_persistent_arma.py (F, AR, MA,
// Psi, loadings). Seeds 9 and 21 start at AR 0.990, MA -1.0 and their first
// iteration runs away to AR weights above 1; seed 18 starts as doubtfully and
// converges from there. The sample of seed 143 starts soundly (its MA moment
// fit converges), and its first iteration runs away past a unit root too.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/model_analysis.h"
#include "analysis_test_support.h"
#include "support/fit_models.h"
#include "support/program_run.h"
#include "support/text_lines.h"

namespace {

struct Minimum {
  double F = 0.0, a = 0.0, b = 0.0, psi = 0.0;
  double loadings[4] = {};
};

Minimum reference_minimum(const std::string& name) {
  std::istringstream in(read_fixture("persistent_arma_reference.txt"));
  std::string file;
  Minimum m;
  while (in >> file >> m.F >> m.a >> m.b >> m.psi >> m.loadings[0] >> m.loadings[1] >> m.loadings[2] >>
         m.loadings[3]) {
    if (file == name) return m;
  }
  ADD_FAILURE() << "no reference for " << name;
  return m;
}

// The SSR column of the final row of each iteration table (the point the
// table ends at).
std::vector<double> final_rows_ssr(const std::string& report) {
  std::vector<double> ssr;
  std::string last_row;
  for (const std::string& line : lines_of(report)) {
    if (line == "A step of x stands for 2 to the power of minus x" && !last_row.empty()) {
      ssr.push_back(std::stod(last_row.substr(12, 12)));
      last_row.clear();
    } else if (line.size() >= 24 && line.find_first_not_of(" 0123456789") >= 12 && line[5] != ' ') {
      last_row = line;
    }
  }
  return ssr;
}

constexpr char kRepeatNote[] = "Note: The iteration did not converge. It is repeated once from the starting values";

TEST(RepeatedIteration, ReachesTheLeastSquaresMinimumAfterARunawayFromAnyStart) {
  struct Case {
    const char* name;
    bool doubtful_start;
  };
  for (const Case& c : {Case{"persistent_arma_9_cor.inp", true}, Case{"persistent_arma_21_cor.inp", true},
                        Case{"persistent_arma_143_sample_34_cor.inp", false}}) {
    SCOPED_TRACE(c.name);
    const Minimum expected = reference_minimum(c.name);
    FitRun a(read_fixture(c.name));
    ModelAnalysis& analysis = a.fit_once();
    const std::string report = a.report.str();
    EXPECT_EQ(a.analysis.starting_values().doubtful_ma_weights, c.doubtful_start);
    EXPECT_EQ(count_of(report, "WARNING: Premature termination of iteration\n"), 1);  // the first iteration's
    EXPECT_EQ(count_of(report, kRepeatNote), 1);
    EXPECT_EQ(count_of(report, "\nNote: The repeated iteration converged; its estimates are reported.\n"), 1);
    EXPECT_EQ(count_of(report, "Iteration procedure complete."), 1);
    EXPECT_TRUE(analysis.iteration_converged());
    EXPECT_EQ(analysis.status_flags()[6], 0);
    EXPECT_NEAR(analysis.fitted_value(), expected.F, 1e-6);
    // The MA weight may come out as either of the two weights b and 1/b
    // with the same correlations; the AR weight and the loadings are unique.
    EXPECT_NEAR(a.run.model1.Aval(1, 1, 1), expected.a, 1e-4);
    EXPECT_LT(a.run.model1.Aval(1, 1, 1), 1.0);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(a.run.model1.loadval(i, 1), expected.loadings[i - 1], 1e-4);
  }
}

TEST(RepeatedIteration, AFitThatConvergesFromADoubtfulStartIsNotRepeated) {
  const Minimum expected = reference_minimum("persistent_arma_18_cor.inp");
  FitRun a(with_options(read_fixture("persistent_arma_18_cor.inp"), ", PRINT=3"));
  ModelAnalysis& analysis = a.fit_once();
  const std::string report = a.report.str();
  EXPECT_EQ(count_of(report, "Note: Starting values for Moving Average Weights are doubtful."), 1);
  EXPECT_TRUE(analysis.iteration_converged());
  EXPECT_EQ(count_of(report, " | Iteration information |\n"), 1);
  EXPECT_EQ(count_of(report, "repeated"), 0);
  EXPECT_NEAR(analysis.fitted_value(), expected.F, 1e-6);
}

TEST(RepeatedIteration, WhenNeitherIterationConvergesTheLowerPenalisedFitStands) {
  struct Case {
    const char* options;
    bool first_kept;
  };
  // One iteration leaves the first iteration ahead (its best P.SSR 0.233
  // against 1.533); three let the repeated one pass it (0.0467 against 0.221).
  for (const Case& c : {Case{", MAXIT=1", true}, Case{", MAXIT=3", false}}) {
    SCOPED_TRACE(c.options);
    FitRun a(with_options(read_fixture("persistent_arma_21_cor.inp"), c.options));
    ModelAnalysis& analysis = a.fit_once();
    const std::string report = a.report.str();
    EXPECT_FALSE(analysis.iteration_converged());
    EXPECT_EQ(analysis.status_flags()[6], 1);
    EXPECT_EQ(count_of(report, "WARNING: Premature termination of iteration\n"), 2);
    EXPECT_EQ(count_of(report, kRepeatNote), 1);
    const std::vector<double> ends = final_rows_ssr(report);
    ASSERT_EQ(ends.size(), 2u);
    if (c.first_kept) {
      EXPECT_EQ(count_of(report, "\nNote: The repeated iteration did not converge either; the estimates of the first "
                                 "iteration, which\n      has the lower P.SSR, are reported.\n"),
                1);
      // Nothing is rescaled at this point, so F is the SSR of its row.
      ASSERT_EQ(count_of(report, "has been rescaled"), 0);
      EXPECT_NEAR(analysis.fitted_value(), ends[0], 1e-6);
    } else {
      EXPECT_EQ(count_of(report, "\nNote: The repeated iteration did not converge either; its estimates, which have "
                                 "the lower P.SSR,\n      are reported.\n"),
                1);
      EXPECT_LT(analysis.fitted_value(), 0.5 * ends[0]);
      EXPECT_NEAR(analysis.fitted_value(), ends[1], 1e-3);  // rescaled to unit implied variances
    }
  }
}

}  // namespace
