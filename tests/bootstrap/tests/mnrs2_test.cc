// The stage iteration MNRS2 on smoothing objectives of the fixture samples
// (tests/fixtures/bootstrap/tests/make_smoothing_references.py): its stop
// rules, the best point it returns, its bounds and its trace layout.
#include "bootstrap/tests/mnrs2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bootstrap/tests/smoothing_model.h"
#include "smoothing_test_support.h"

namespace {

using namespace bootstrap;

struct IterationLine {
  int it, back_steps;
  double f, conv;
};

// The iteration lines of a trace: the iteration in columns 18-21, back-steps
// in column 33, the objective in 50-67, the criterion in 75-92.
std::vector<IterationLine> iteration_lines(const std::string& report) {
  std::vector<IterationLine> out;
  for (const std::string& line : lines_of(report)) {
    if (line.size() != 92 || line.substr(0, 17) != std::string(17, ' ')) continue;
    out.push_back({std::stoi(line.substr(17, 4)), std::stoi(line.substr(32, 1)), std::stod(line.substr(49, 18)),
                   std::stod(line.substr(74, 18))});
  }
  return out;
}

struct StageProblem {
  SmoothingRun job;
  SmoothingModel model;
  bool blew_up = false;
  // A shape above 0 is given (VALPAR3), not fitted.
  StageProblem(const std::vector<double>& sample, int Ntarget, double shape = 0.0)
      : job(sample, Ntarget, 5), model(prepared(job, shape), job.run.smoothing_results.data_global_x) {}
  static const SmoothingControl& prepared(SmoothingRun& job, double shape) {
    if (shape > 0.0) {
      job.run.smoothing.valpar_given[2] = 1;
      job.run.smoothing.VALPAR3 = shape;
    }
    return job.prepared_for_the_objective();
  }
  std::string run(Vector& x, double tolerance, int limit, int stage = 0) {
    return MNRS2(model, x, tolerance, limit, stage, blew_up, job.report, job.console);
  }
};

TEST(MNRS2, CriterionMetInTheFirstIterationEndsAtOnce) {
  // The normal target at T(z) = z on data standardised by their own mean and
  // SD: the gradient (mean z, mean z^2 - 1) vanishes.
  StageProblem stage(references::normal_sample, 1);
  Vector x(2, 0.0);
  EXPECT_EQ(stage.run(x, 1e-5, 400), "tol1");
  const std::vector<IterationLine> lines = iteration_lines(stage.job.report.str());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].it, 1);
  EXPECT_LE(lines[0].conv, 1e-5);
  EXPECT_NEAR(x(1), 0.0, 1e-12);
  EXPECT_NEAR(x(2), 0.0, 1e-12);
}

TEST(MNRS2, LaterTheCriterionMustHoldInTwoConsecutiveIterations) {
  for (int target : {2, 3}) {
    SCOPED_TRACE(target);
    StageProblem stage(target == 2 ? references::gamma_sample : references::beta_sample, target);
    Vector x(4, 0.0);
    x(1) = 0.05;
    EXPECT_EQ(stage.run(x, 1e-5, 400, 1), "tol1");
    const std::vector<IterationLine> lines = iteration_lines(stage.job.report.str());
    ASSERT_GE(lines.size(), 2u);
    const std::size_t last = lines.size() - 1;
    EXPECT_LE(lines[last].conv, 1e-5);
    EXPECT_LE(lines[last - 1].conv, 1e-5);
    for (std::size_t i = 0; i + 1 < last; ++i) EXPECT_FALSE(lines[i].conv <= 1e-5 && lines[i + 1].conv <= 1e-5) << i;
    // The point returned is the best one, inside the bounds (b_1 >= 0).
    double best = stage.model.smoothing_objective(Vector(4, 0.0));
    for (const IterationLine& l : lines) best = std::min(best, l.f);
    EXPECT_NEAR(stage.model.smoothing_objective(x), best, 1e-9 * std::abs(best) + 1e-10);
    EXPECT_GE(x(4), 0.0);
    for (int i = 1; i <= 4; ++i) EXPECT_LE(std::abs(x(i)), kParameterBound);
  }
}

TEST(MNRS2, IterationLimitGivesIterWithTheBestPoint) {
  StageProblem stage(references::gamma_sample, 2);
  Vector x(2, 0.0);
  x(1) = 1.5;
  x(2) = -1.0;
  const double f_start = stage.model.smoothing_objective(x);
  EXPECT_EQ(stage.run(x, 1e-5, 2), "iter");
  EXPECT_EQ(stage.job.console.str(), " MNRS2: exceeding maximum iterations\n");
  const std::vector<IterationLine> lines = iteration_lines(stage.job.report.str());
  ASSERT_EQ(lines.size(), 2u);
  const double best = std::min({f_start, lines[0].f, lines[1].f});
  EXPECT_NEAR(stage.model.smoothing_objective(x), best, 1e-9 * std::abs(best));
}

TEST(MNRS2, TwentySixIterationsWithoutANewBestGiveFlat) {
  // At the optimum with a criterion that can never be met, every iteration
  // stays where it is and none is strictly better.
  StageProblem stage(references::normal_sample, 1);
  Vector x(2, 0.0);
  EXPECT_EQ(stage.run(x, -1.0, 400), "FLAT");
  EXPECT_FALSE(stage.blew_up);
  const std::vector<IterationLine> lines = iteration_lines(stage.job.report.str());
  EXPECT_EQ(lines.size(), 26u);
  EXPECT_EQ(stage.job.console.str(), "");
}

TEST(MNRS2, ValueThatIsNotFiniteReturnsTheBestPointWithFlat) {
  // A gamma target of shape below 1 has an unbounded density at 0: from a
  // start whose T(z) sits just above 0 at the smallest value, the Newton step
  // lands where the objective is not a number or beyond 1e50. Of shape 1.5
  // its density is 0 at 0 but its slope there infinite: from a start whose
  // T(z) is exactly 0 at the smallest value the gradient is not finite, and
  // the start line names it instead of printing it.
  struct Case {
    const char* what;
    const std::vector<double>& sample;
    double shape;            // 0: fitted
    double start_fraction;   // t1 = -fraction * (the smallest standardised value)
    const char* console;
    bool criterion_finite;   // on the start line
  };
  const Case cases[] = {
      {"objective after a step", references::skewed_gamma_sample, 0.0, 1.0 - 1e-9, " A Bug in the program!\n", true},
      {"gradient at the start", references::gamma_sample, 1.5, 1.0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StageProblem stage(c.sample, 2, c.shape);
    Vector x(2, 0.0);
    const Vector& z = stage.job.run.smoothing_results.data_global_x;
    double zmin = z(1);
    for (int i = 1; i <= z.size(); ++i) zmin = std::min(zmin, z(i));
    x(1) = -zmin * c.start_fraction;
    const Vector start = x;
    const double f_start = stage.model.smoothing_objective(x);
    ASSERT_TRUE(std::isfinite(f_start));
    EXPECT_EQ(stage.run(x, 1e-5, 400), "FLAT");
    EXPECT_TRUE(stage.blew_up);
    EXPECT_EQ(stage.job.console.str(), c.console);
    const std::string report = stage.job.report.str();
    EXPECT_TRUE(iteration_lines(report).empty());  // no line for that iteration
    EXPECT_EQ(x, start);
    EXPECT_EQ(stage.model.smoothing_objective(x), f_start);
    const std::vector<std::string> lines = lines_of(report);
    ASSERT_GE(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 92u);
    EXPECT_EQ(lines[0].substr(74, 18) == "        not finite", !c.criterion_finite) << lines[0];
    EXPECT_FALSE(std::regex_search(report, std::regex("\\b(Inf|Infinity|inf|NaN|nan)\\b")));
  }
}

TEST(MNRS2, TraceHasItsLayout) {
  StageProblem stage(references::beta_sample, 3);
  Vector x(4, 0.0);
  x(1) = 0.02;
  (void)stage.run(x, 1e-5, 400, 1);
  const std::vector<std::string> lines = lines_of(stage.job.report.str());
  ASSERT_GE(lines.size(), 3u);
  // Start line: stage in 7-9, iteration 0 in 17-19, back-steps 0 in 33,
  // the objective in 50-67 and sum |g| / f in 75-92.
  const std::string& start = lines[0];
  ASSERT_EQ(start.size(), 92u);
  EXPECT_EQ(start.substr(0, 19), "        1         0");
  EXPECT_EQ(start.substr(19, 14), std::string(13, ' ') + "0");
  EXPECT_EQ(start.substr(33, 16), std::string(16, ' '));
  Vector start_point(4, 0.0);
  start_point(1) = 0.02;
  const double f_start = stage.model.smoothing_objective(start_point);
  EXPECT_NEAR(std::stod(start.substr(49, 18)), f_start, 1e-10 * std::abs(f_start));
  EXPECT_EQ(start.substr(49, 2), "  ");  // 1.2345678901E-01 right-aligned in 18
  EXPECT_EQ(start[52], '.');
  EXPECT_EQ(start[63], 'E');
  EXPECT_EQ(start.substr(67, 7), std::string(7, ' '));
  // The counters line holds the five counts of STPCON.
  EXPECT_EQ(lines[1].substr(0, 25), " nrep,nrec,naic,nacb,ninc");
  EXPECT_EQ(numbers_of(lines[1]).size(), 5u);
  EXPECT_EQ(iteration_lines(stage.job.report.str()).front().it, 1);
}

}  // namespace
