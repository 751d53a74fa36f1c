// Whole smoothing jobs on the fixture samples
// (tests/fixtures/bootstrap/tests/make_smoothing_references.py): the stage
// arrays, the objective from stage to stage, the information criteria and
// their choices, the stores of coefficients, the simplex start and its
// bounds, and the trace with its processor times masked.
#include "bootstrap/tests/smoothing_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "bootstrap/tests/mnrs2.h"
#include "bootstrap/tests/smoothing_job.h"
#include "bootstrap/tests/smoothing_model.h"
#include "smoothing_test_support.h"
#include "util/fatal_stop.h"

namespace {

using namespace bootstrap;

// Stage k fits a polynomial of odd degree 2k - 1, so an even top degree adds no stage: K =
// (max_degree + 1)/2 in integer division, where 4 gives 5/2 = 2 and 5 gives 3.
TEST(AllocateStageArrays, StagesFollowTheLargestDegree) {
  struct Case {
    int max_degree, K;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{4, 2}, Case{5, 3}, Case{6, 3}, Case{7, 4}}) {
    SCOPED_TRACE(c.max_degree);
    SmoothingRun job({1.0, 2.0}, 1, c.max_degree);
    allocate_stage_arrays(job.run);
    const SmoothingResults& r = job.run.smoothing_results;
    EXPECT_EQ(r.funcval_global_store.size(), c.K);
    EXPECT_EQ(r.stopcrit_global.size(), c.K);
    EXPECT_EQ(r.deg_global_AIC.size(), c.K);
    EXPECT_EQ(r.deg_global_SIC.size(), c.K);
    // Stage k takes 2k coefficient slots, and 2 + 4 + ... + 2K = K(K + 1): 20 slots for four
    // stages.
    EXPECT_EQ(r.ndpcoef_global_store.size(), c.K * (c.K + 1));
    EXPECT_EQ(r.ppcoef_global_store.size(), c.K * (c.K + 1));
    EXPECT_EQ(job.run.smoothing.objective_kind, 4);
    EXPECT_EQ(job.run.smoothing.newton_tolerance, 1e-5);
    EXPECT_EQ(job.run.smoothing.newton_iteration_limit, 400);
  }
}

struct JobCase {
  const char* what;
  const std::vector<double>& sample;
  int Ntarget;
};

const JobCase kJobs[] = {
    {"normal", references::normal_sample, 1},
    {"gamma", references::gamma_sample, 2},
    {"beta", references::beta_sample, 3},
    {"normal target on a skewed sample", references::skewed_gamma_sample, 1},
};

TEST(SmoothReferenceDistribution, ObjectiveNeverRisesAndTheCriteriaFollowItsMinima) {
  for (const JobCase& c : kJobs) {
    for (int max_degree : {5, 7}) {
      SCOPED_TRACE(std::string(c.what) + ", degree " + std::to_string(max_degree));
      SmoothingRun job(c.sample, c.Ntarget, max_degree);
      ASSERT_EQ(run_smoothing_job(job.run), kSmoothingDone);
      const SmoothingResults& r = job.run.smoothing_results;
      const int K = (max_degree + 1) / 2;
      const int n = static_cast<int>(c.sample.size());
      ASSERT_EQ(r.funcval_global_store.size(), K);
      for (int k = 1; k <= K; ++k) {
        SCOPED_TRACE(k);
        const double F = r.funcval_global_store(k);
        // A new stage starts where the last one ended (its new pair at 0);
        // only the single-precision rounding of the products separates them.
        if (k > 1) {
          EXPECT_LE(F, r.funcval_global_store(k - 1) + 1e-9);
        }
        // F is the mean negative log likelihood, so 2 n F is minus twice the log likelihood. Stage
        // k has 2k free parameters, which cost 2 each in the AIC and ln n each in the SIC.
        EXPECT_EQ(r.deg_global_AIC(k), 2.0 * n * F + 2.0 * (2 * k));
        EXPECT_EQ(r.deg_global_SIC(k), 2.0 * n * F + (2 * k) * std::log(static_cast<double>(n)));
        const std::string& code = r.stopcrit_global(k);
        // The normal target's first stage is not iterated when others follow it, so its stop code
        // stays blank; the other stages must end with one of the three codes.
        EXPECT_TRUE(code == "tol1" || code == "iter" || code == "FLAT" || (c.Ntarget == 1 && k == 1)) << code;
      }
      int aic = 1, bic = 1;
      for (int k = 2; k <= K; ++k) {
        // Strict comparisons leave a tie with the lower stage. Stages count from 1 here but the
        // stored choices count from 0, hence the subtraction below: stage 2 is choice 1.
        if (r.deg_global_AIC(k) < r.deg_global_AIC(aic)) aic = k;
        if (r.deg_global_SIC(k) < r.deg_global_SIC(bic)) bic = k;
      }
      EXPECT_EQ(r.aic_choice, aic - 1);
      EXPECT_EQ(r.bic_choice, bic - 1);
      EXPECT_EQ(job.console.str().find("Bug"), std::string::npos);
    }
  }
}

TEST(SmoothReferenceDistribution, StoresHoldEachStagesCoefficientsFromKTimesKMinus1) {
  SmoothingRun job(references::skewed_gamma_sample, 1, 7);
  ASSERT_EQ(run_smoothing_job(job.run), kSmoothingDone);
  const SmoothingResults& r = job.run.smoothing_results;
  ASSERT_EQ(r.ndpcoef_global_store.size(), 20);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    // Stage k follows the 2 + 4 + ... + 2(k - 1) = k(k - 1) slots of the stages before it: stage 3
    // starts after slot 6 and fills 7 to 12.
    const int o = k * (k - 1);
    EXPECT_EQ(r.ppcoef_global_store(o + 2 * k), 0.0);
    // ndpcoef holds T from the constant term up, ppcoef its derivative. A term p x^(c-1) of the
    // derivative integrates to (p/c) x^c, which sits one slot further on in T. The derivative is
    // thus one coefficient shorter, and its last slot is 0.
    for (int c = 1; c <= 2 * k - 1; ++c) EXPECT_EQ(r.ndpcoef_global_store(o + c + 1), r.ppcoef_global_store(o + c) / c);
    EXPECT_GT(r.ppcoef_global_store(o + 1), 0.0);  // exp(t2)
  }
  // The normal target's first stage of several is T(z) = z.
  EXPECT_EQ(r.ndpcoef_global_store(1), 0.0);
  EXPECT_EQ(r.ndpcoef_global_store(2), 1.0);
  EXPECT_EQ(r.stopcrit_global(1), "    ");
  // Each stored polynomial is the one whose objective is stored.
  SmoothingModel model(job.run.smoothing, r.data_global_x);
  for (int k = 2; k <= 4; ++k) {
    const int o = k * (k - 1);
    double sum = 0.0;
    for (int i = 1; i <= r.data_global_x.size(); ++i) {
      const double x = r.data_global_x(i);
      double T = 0.0, slope = 0.0;
      for (int c = 2 * k; c >= 1; --c) T = T * x + r.ndpcoef_global_store(o + c);
      for (int c = 2 * k - 1; c >= 1; --c) slope = slope * x + r.ppcoef_global_store(o + c);
      // The fitted density is phi(T(x)) T'(x), the standard normal carried through T; the slope
      // must be positive for the logarithm to exist. The objective is minus the mean of these
      // logarithms.
      sum += std::log(std::exp(-T * T / 2.0) / std::sqrt(2.0 * M_PI) * slope);
    }
    EXPECT_NEAR(-sum / r.data_global_x.size(), r.funcval_global_store(k), 1e-12) << k;
  }
}

TEST(SmoothReferenceDistribution, NormalFirstStageIsTheIdentityWithoutIterations) {
  SmoothingRun job(references::normal_sample, 1, 3);
  ASSERT_EQ(run_smoothing_job(job.run), kSmoothingDone);
  // With T(z) = z the objective is half the mean square of z plus ln(2 pi)/2. The mean square is 1
  // after standardising, so this is 0.5 + 0.9189385332.
  EXPECT_NEAR(job.run.smoothing_results.funcval_global_store(1), 1.4189385332, 1e-10);
  const std::vector<std::string> lines = lines_of(job.report.str());
  // Heading block, then stage 0's timing lines at once: no start or iteration line.
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[6], "      " + std::string(87, '*'));
  EXPECT_EQ(lines[7], std::string(90, ' '));
  EXPECT_TRUE(std::regex_match(lines[8], std::regex("      time NR at stage  0 = .{12}")));
  EXPECT_EQ(lines[10], "      " + std::string(87, '-'));
  EXPECT_EQ(lines[11].substr(0, 9), "        1");  // stage 1's start line
}

// Degrees 1 and 2 both give K = 1. The normal target skips the iteration of its linear stage only
// when further stages follow; alone, the stage is iterated, so its stop code is not blank and the
// trace has a start line with stage, iteration and step back all 0.
TEST(SmoothReferenceDistribution, OneStageIsIteratedForEveryTarget) {
  for (const JobCase& c : kJobs) {
    for (int max_degree : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", degree " + std::to_string(max_degree));
      SmoothingRun job(c.sample, c.Ntarget, max_degree);
      ASSERT_EQ(run_smoothing_job(job.run), kSmoothingDone);
      const SmoothingResults& r = job.run.smoothing_results;
      ASSERT_EQ(r.funcval_global_store.size(), 1);
      EXPECT_NE(r.stopcrit_global(1), "    ");
      EXPECT_EQ(r.aic_choice, 0);
      EXPECT_EQ(r.bic_choice, 0);
      EXPECT_NE(job.report.str().find("        0         0             0"), std::string::npos);
    }
  }
}

TEST(SmoothReferenceDistribution, WithoutSimplexTheBestCornerStarts) {
  SmoothingRun job(references::gamma_sample, 2, 3);
  job.run.smoothing.SIMPLEX = 0;
  ASSERT_EQ(run_smoothing_job(job.run), kSmoothingDone);
  EXPECT_EQ(job.report.str().find("funcval ="), std::string::npos);
  EXPECT_EQ(job.console.str().find("funcval ="), std::string::npos);
  SmoothingModel model(job.run.smoothing, job.run.smoothing_results.data_global_x);
  double best = 1e300;
  // Without the simplex the start is whichever of these three points has the lowest objective. The
  // model can be built only after the job has run, since the run fills data_global_x.
  for (const auto& [t1, t2] : {std::pair{0.0, 0.0}, std::pair{2.0, 0.0}, std::pair{0.0, 2.0}}) {
    Vector v(2);
    v(1) = t1;
    v(2) = t2;
    best = std::min(best, model.smoothing_objective(v));
  }
  const std::vector<std::string> lines = lines_of(job.report.str());
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[7].substr(0, 9), "        0");  // stage 0's start line
  EXPECT_NEAR(std::stod(lines[7].substr(49, 18)), best, 1e-10 * std::abs(best));
}

TEST(SmoothReferenceDistribution, SimplexStartOutsideTheBoundsIsClampedNotStopped) {
  // Given a location far below the sample, T(z) = z - 36 fits best: the
  // simplex finds t1 near -36, beyond the Newton bounds of +-10. A job
  // refuses such a sample before its smoothing (SmoothingJob,
  // SampleBeyondTheLinearStagesReachIsNotSmoothed); the smoothing itself
  // still clamps its start.
  SmoothingRun job(references::gamma_sample, 2, 3);
  job.run.smoothing.valpar_given = {1, 1, 1, 0};
  job.run.smoothing.VALPAR1 = -50.0;
  job.run.smoothing.VALPAR2 = 1.5;
  job.run.smoothing.VALPAR3 = 2.5;
  // run_smoothing_job would refuse this sample, so its steps are made by hand in the order they
  // depend on: the data prepared, the stage arrays allocated, then the smoothing that fills them.
  job.prepared_for_the_objective();
  allocate_stage_arrays(job.run);
  ASSERT_NO_THROW(smooth_reference_distribution(job.run));
  EXPECT_EQ(job.run.smoothing_results.fitted_stages, 2);
  EXPECT_EQ(job.report.str().find("INCORRECT BOUNDS"), std::string::npos);
  EXPECT_TRUE(std::isfinite(job.run.smoothing_results.funcval_global_store(2)));
  // The first coefficient is the constant term t1 of the linear stage. A start near -36 that is
  // pulled back into the bounds must not end below -10.
  EXPECT_GE(job.run.smoothing_results.ndpcoef_global_store(1), -kParameterBound);
}

TEST(SmoothReferenceDistribution, StageWhoseObjectiveIsNotFiniteFailsWithTheStagesAfterIt) {
  // Seeded replicates, beta target: the stage of degree 3 meets an objective
  // of -Inf (a value at the end of the support, where a shape below 1 makes
  // the density infinite); its best point before that is no minimum. With
  // 20 of these replicates the linear stage meets it already, and nothing
  // is fitted.
  struct Case {
    const char* what;
    const std::vector<double>& sample;
    int fitted;
  };
  const Case cases[] = {{"30 replicates", seeded_replicates::ar_weight_30, 1},
                        {"20 replicates", seeded_replicates::ar_weight, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingRun job(c.sample, kBetaTarget, 7);
    // One fitted stage is enough for kSmoothingDone, so a caller has to read fitted_stages to
    // learn how many of the four can be used.
    ASSERT_EQ(run_smoothing_job(job.run), c.fitted > 0 ? kSmoothingDone : kFirstStageFailed);
    const SmoothingResults& r = job.run.smoothing_results;
    ASSERT_EQ(r.funcval_global_store.size(), 4);
    EXPECT_EQ(r.fitted_stages, c.fitted);
    for (int k = 1; k <= c.fitted; ++k) EXPECT_TRUE(std::isfinite(r.funcval_global_store(k))) << k;
    // From the failed stage on the entries stay zero, and nothing of the failed stage's last point
    // is stored. A zero here means not fitted, not an objective of 0.
    for (int k = c.fitted + 1; k <= 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(r.funcval_global_store(k), 0.0);
      EXPECT_EQ(r.deg_global_AIC(k), 0.0);
      EXPECT_EQ(r.stopcrit_global(k), "    ");
      for (int c2 = k * (k - 1) + 1; c2 <= k * (k + 1); ++c2) EXPECT_EQ(r.ndpcoef_global_store(c2), 0.0);
    }
    // With one fitted stage, 0 is the only candidate. With none it names no usable stage, so the
    // returned status has to be looked at first.
    EXPECT_EQ(r.aic_choice, 0);
    EXPECT_EQ(r.bic_choice, 0);
    const std::string report = job.report.str();
    EXPECT_NE(report.find(" NOTE: the smoothing stage of degree " + std::to_string(2 * c.fitted + 1) +
                          " failed, its objective not being finite (an infinite density at an end of the target's "
                          "support): no stages from this degree on\n"),
              std::string::npos);
    EXPECT_NE(job.console.str().find(" A Bug in the program!"), std::string::npos);
    // No later stage was started, and no number in the trace is not one.
    EXPECT_EQ(report.find("time NR at stage  " + std::to_string(c.fitted + 1)), std::string::npos);
    // The word boundaries matter: the heading contains Information and the note infinite, which
    // both begin with a forbidden spelling.
    EXPECT_FALSE(std::regex_search(report, std::regex("\\b(Inf|Infinity|inf|NaN|nan)\\b")));
  }
}

TEST(ChooseSmoothingStages, FirstStageWithin1e16OfTheMinimum) {
  struct Case {
    const char* what;
    std::vector<double> values;
    int choice;
    int fitted = -1;  // -1: every stage fitted
  };
  // The window is absolute. Near 3.0 neighbouring doubles are about 4e-16 apart, so just exact
  // ties fall inside it, and tiny values are needed to show its width: 3e-16 is 1e-16 above 2e-16
  // and is taken, 3.5e-16 is 1.5e-16 above and is not.
  const Case cases[] = {
      {"plain minimum", {5.0, 3.0, 4.0}, 1},
      {"exact tie goes to the lower stage", {5.0, 3.0, 3.0}, 1},
      {"within 1e-16 of the minimum", {3e-16, 2.5e-16, 2e-16}, 0},
      {"just beyond 1e-16", {3.5e-16, 2e-16}, 1},
      {"one stage", {7.0}, 0},
      {"a failed stage keeps its zero and is never chosen", {5.0, 3.0, 0.0}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingResults r;
    r.deg_global_AIC = to_vector(c.values);
    r.deg_global_SIC = to_vector(c.values);
    // The count of fitted stages bounds the search. In the last case a search over all three
    // values would choose the zero of the failed stage; over two it finds 3.0 at choice 1.
    r.fitted_stages = c.fitted < 0 ? static_cast<int>(c.values.size()) : c.fitted;
    choose_smoothing_stages(r);
    EXPECT_EQ(r.aic_choice, c.choice);
    EXPECT_EQ(r.bic_choice, c.choice);
  }
}

TEST(SmoothReferenceDistribution, TraceLayoutWithTimesMasked) {
  SmoothingRun job(references::normal_sample, 1, 3);
  ASSERT_EQ(run_smoothing_job(job.run), kSmoothingDone);
  std::string text = job.report.str();
  // Processor times differ from run to run, so the 12 characters of each are replaced while $1
  // keeps the label. A field of another width would not match and would fail the line comparisons
  // below.
  text = std::regex_replace(text, std::regex("(time simplex = |time NR at stage  [0-9] = )[ 0-9.E+-]{12}"), "$1<time>");
  const std::vector<std::string> lines = lines_of(text);
  const std::vector<std::string> heading = {
      "      #########################  (C) Newton-Raphson Iteration Information  ########################       ",
      std::string(90, ' '),
      "      time simplex = <time>",
      std::string(90, ' '),
      std::string(90, ' '),
      "        k      Iteration     Step back             Functionvalue            Convergence   ",
      "      " + std::string(87, '*'),
      std::string(90, ' '),
      "      time NR at stage  0 = <time>",
      std::string(90, ' '),
      "      " + std::string(87, '-'),
  };
  ASSERT_GE(lines.size(), heading.size() + 5);
  for (std::size_t i = 0; i < heading.size(); ++i) EXPECT_EQ(lines[i], heading[i]) << i;
  EXPECT_EQ(lines[0].size(), 106u);
  // The tail is counted from the end, so the comparison does not depend on how many iteration
  // lines stand before it. Degree 3 gives two stages, which makes stage 1 the last.
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  EXPECT_EQ(tail[0].size(), 92u);  // the last iteration line
  EXPECT_EQ(tail[1], std::string(90, ' '));
  EXPECT_EQ(tail[2], "      time NR at stage  1 = <time>");
  EXPECT_EQ(tail[3], std::string(90, ' '));
  EXPECT_EQ(tail[4], "      " + std::string(87, '-'));
}

}  // namespace
