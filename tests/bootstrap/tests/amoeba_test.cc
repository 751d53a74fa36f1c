// The downhill simplex on the first-stage objective of a gamma target
// (sample from tests/fixtures/bootstrap/tests/make_smoothing_references.py):
// its end test, its trace, and its evaluation limit, which keeps the best
// vertex with a note instead of stopping the run; and a simplex that meets
// an objective of -Inf (a beta density below shape 1 is infinite at the
// end of its support), which counts as a failed evaluation.
#include "bootstrap/tests/amoeba.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "smoothing_test_support.h"
#include "util/fatal_stop.h"

namespace {

using namespace bootstrap;

struct SimplexProblem {
  SmoothingRun job{references::gamma_sample, 2, 5};
  SmoothingModel model{job.prepared_for_the_objective(), job.run.smoothing_results.data_global_x};
  Matrix p{3, 2, 0.0};
  Vector y{3};

  SimplexProblem() {
    p(2, 1) = 2.0;
    p(3, 2) = 2.0;
    for (int i = 1; i <= 3; ++i) y(i) = value_at(i);
  }
  double value_at(int i) {
    Vector v(2);
    v(1) = p(i, 1);
    v(2) = p(i, 2);
    return model.smoothing_objective(v);
  }
};

TEST(Amoeba, EndsWithTheBestVertexFirstAndTheSpreadBelowTheTolerance) {
  SimplexProblem s;
  int evaluations = 0;
  amoeba(s.model, s.p, s.y, 1e-4, evaluations, s.job.report, s.job.console);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(s.y(i), s.value_at(i));
    EXPECT_LE(s.y(1), s.y(i));
  }
  const double high = std::max(s.y(2), s.y(3));
  EXPECT_LT(2.0 * std::abs(high - s.y(1)) / (std::abs(high) + std::abs(s.y(1)) + 1e-10), 1e-4);
  // Near the first stage's optimum, which T(z) = z is close to for a fitted gamma.
  EXPECT_LT(std::abs(s.p(1, 1)), 0.1);
  EXPECT_LT(std::abs(s.p(1, 2)), 0.1);

  // One report line and one console line per trial point.
  const std::vector<std::string> report = lines_of(s.job.report.str());
  const std::vector<std::string> console = lines_of(s.job.console.str());
  EXPECT_EQ(report.size(), console.size());
  ASSERT_FALSE(report.empty());
  EXPECT_LE(static_cast<int>(report.size()), evaluations);
  for (std::size_t i = 0; i < report.size(); ++i) {
    ASSERT_EQ(report[i].size(), 75u);
    EXPECT_EQ(report[i].substr(0, 15), "     funcval = ");
    EXPECT_EQ(report[i].substr(30, 15), "     Parameters");
    EXPECT_EQ(console[i].substr(0, 11), " funcval = ");
    // Eight significant digits in the report.
    EXPECT_NEAR(numbers_of(console[i])[0], std::stod(report[i].substr(15, 15)), 1e-7 * std::abs(numbers_of(console[i])[0]));
  }
}

TEST(Amoeba, EvaluationLimitKeepsTheBestVertexWithANote) {
  SimplexProblem s;
  int evaluations = 0;
  EXPECT_NO_THROW(amoeba(s.model, s.p, s.y, 0.0, evaluations, s.job.report, s.job.console));
  EXPECT_GE(evaluations, kSimplexEvaluationLimit);
  EXPECT_LE(evaluations, kSimplexEvaluationLimit + 2);
  for (int i = 2; i <= 3; ++i) EXPECT_LE(s.y(1), s.y(i));
  EXPECT_EQ(s.y(1), s.value_at(1));
  EXPECT_EQ(lines_of(s.job.report.str()).back(), " ITMAX exceeded in amoeba: the best vertex found is kept");
}

TEST(Amoeba, MismatchedSizesStopTheRun) {
  SimplexProblem s;
  Vector short_y(2, 0.0);
  int evaluations = 0;
  EXPECT_THROW(amoeba(s.model, s.p, short_y, 1e-4, evaluations, s.job.report, s.job.console), FatalStop);
  EXPECT_NE(s.job.console.str().find("assert_eq failed with this tag: amoeba"), std::string::npos);
}

// Goodness-of-fit statistics of a seeded run, smoothed towards a beta
// target whose second shape (about 0.03) is far below 1: trial points meet
// the infinite density, and the simplex still ends at a finite vertex.
TEST(Amoeba, ObjectiveOfMinusInfinityCountsAsAFailedEvaluation) {
  const std::vector<double> statistics{
      0.41345155769810532, 0.76778169148119857, 0.4603374036176941,  0.95576357991859673, 0.38743263498752911,
      0.43204248694796438, 0.49443645164618377, 0.54290868956302019, 0.48595617664157159, 0.60298081011449844,
      0.26356325032741279, 0.40689959291856975, 0.41377221732546154, 0.66553036867901794, 0.47199552333070272,
      0.48594175921797228, 0.39647184897138665, 0.58895616330021117, 0.72376611815646552, 0.54130858451407882,
      0.4429240937480432,  1.5179371493126359,  0.49204176723881599, 0.49703511688979674, 0.37872926679599112,
      0.34671010215127934, 0.71258608218169217, 0.35355962201001223, 0.64058738160504869, 0.42923942096895779};
  SmoothingRun job(statistics, kBetaTarget, 5);
  SmoothingModel model(job.prepared_for_the_objective(), job.run.smoothing_results.data_global_x);
  EXPECT_LT(job.run.smoothing.VALPAR4, 0.1);
  Matrix p(3, 2, 0.0);
  p(2, 1) = 2.0;
  p(3, 2) = 2.0;
  Vector y(3);
  for (int i = 1; i <= 3; ++i) {
    Vector v(2);
    v(1) = p(i, 1);
    v(2) = p(i, 2);
    y(i) = model.smoothing_objective(v);
  }
  int evaluations = 0;
  amoeba(model, p, y, 1e-4, evaluations, job.report, job.console);
  Vector best(2);
  best(1) = p(1, 1);
  best(2) = p(1, 2);
  EXPECT_TRUE(std::isfinite(y(1)));
  EXPECT_LT(y(1), 1e50);
  EXPECT_EQ(y(1), model.smoothing_objective(best));
  // The console and the report name such a trial instead of printing it.
  const std::string console = job.console.str();
  EXPECT_NE(console.find(" funcval =  not finite\n"), std::string::npos) << console;
  EXPECT_FALSE(std::regex_search(console, std::regex("\\b(Inf|Infinity|inf|NaN|nan)\\b")));
  const std::string report = job.report.str();
  EXPECT_NE(report.find("     funcval =      not finite     Parameters"), std::string::npos);
  EXPECT_FALSE(std::regex_search(report, std::regex("\\b(Inf|Infinity|inf|NaN|nan)\\b")));
}

}  // namespace
