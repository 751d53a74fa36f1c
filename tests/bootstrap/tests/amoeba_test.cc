// The downhill simplex on the first-stage objective of a gamma target
// (sample from tests/fixtures/bootstrap/tests/make_smoothing_references.py):
// its end test, its trace, and its evaluation limit, which keeps the best
// vertex with a note instead of stopping the run.
#include "bootstrap/tests/amoeba.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

}  // namespace
