// Whole fits: starting values, the constrained Gauss-Newton iteration and the
// final estimates, on data whose generating model is known.
//
// The fixtures in tests/fixtures/analysis/fit/ come from make_fit_fixtures.py
// there (numpy and scipy, fixed seed): series of 3000 occasions simulated
// from four models, the scipy least-squares estimates on each series'
// lagged correlations with the standard deviation of those estimates over 30
// further series, and the lagged correlations each true model implies.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fit_result_record.h"
#include "analysis/fitted_model_record.h"
#include "analysis/model_analysis.h"
#include "analysis_test_support.h"
#include "support/fit_models.h"
#include "support/text_lines.h"
#include "util/fortran_format.h"

namespace {

struct ReferenceParameter {
  char kind = ' ';  // L loading, A / B weight, E unique variance, R / X specific AR coefficient / variance
  int i = 0, j = 0, l = 0;
  double truth = 0.0, scipy = 0.0, se = 0.0;
};

std::vector<ReferenceParameter> read_reference(const std::string& name) {
  std::istringstream in(read_fixture("fit/" + name + ".ref"));
  std::vector<ReferenceParameter> out;
  ReferenceParameter p;
  while (in >> p.kind >> p.i >> p.j >> p.l >> p.truth >> p.scipy >> p.se) out.push_back(p);
  return out;
}

double estimate_of(const ModelSpecification& spec, const ReferenceParameter& p) {
  switch (p.kind) {
    case 'L': return spec.loadval(p.i, p.j);
    case 'A': return spec.Aval(p.l, p.i, p.j);
    case 'B': return spec.Bval(p.l, p.i, p.j);
    case 'E': return spec.epsval(p.i);
    case 'R': return spec.rhoval(p.i);
    case 'X': return spec.xival(p.i);
    default: ADD_FAILURE() << "unknown kind " << p.kind; return 0.0;
  }
}

std::string label_of(const ReferenceParameter& p) {
  return std::string(1, p.kind) + "(" + std::to_string(p.i) + "," + std::to_string(p.j) + ")";
}

std::vector<std::string> iteration_rows(const std::string& report) {
  std::vector<std::string> rows;
  bool in_table = false;
  for (const std::string& line : lines_of(report)) {
    if (line.rfind(" Iter.  step", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    if (line.size() != 70 && line.size() != 60) break;
    rows.push_back(line);
  }
  return rows;
}

// An iteration that ends unconverged is repeated once from a second start;
// the report of the first iteration is all that precedes the note saying so.
constexpr char kRepeatNote[] = "\nNote: The iteration did not converge. It is repeated once from the starting values";

std::string first_iteration_text(const std::string& report) { return report.substr(0, report.find(kRepeatNote)); }

TEST(ModelFit, RecoversTheGeneratingParametersOfSimulatedSeries) {
  for (const FitModel& m : fit_models()) {
    SCOPED_TRACE(m.name);
    FitRun a(specification(m, "DATA=RAW, NT=3000") + read_fixture(std::string("fit/") + m.name + ".dat"));
    ModelAnalysis& analysis = a.fit_once();
    EXPECT_TRUE(analysis.iteration_converged());
    EXPECT_EQ(analysis.status_flags()[kNflagUnconverged], 0);
    double worst = 0.0;
    for (const ReferenceParameter& p : read_reference(m.name)) {
      SCOPED_TRACE(label_of(p));
      const double estimate = estimate_of(a.run.model1, p);
      // The same least-squares minimum, found by an estimator written apart;
      // the specific factors leave the fit flat enough that the cosine
      // criterion stops some 1e-5 away from it.
      EXPECT_NEAR(estimate, p.scipy, a.run.model1.spear == 1 ? 1e-4 : 5e-6);
      const double distance = std::abs(estimate - p.truth) / p.se;
      EXPECT_LT(distance, 4.0);
      worst = std::max(worst, distance);
    }
    RecordProperty(std::string(m.name) + "_largest_distance_in_se", std::to_string(worst));
  }
}

TEST(ModelFit, ExactImpliedMatricesGiveTheTrueParametersAndZeroFit) {
  for (const FitModel& m : fit_models()) {
    SCOPED_TRACE(m.name);
    FitRun a(specification(m, "DATA=COR, NT=200") + read_fixture(std::string("fit/exact_") + m.name + ".cor"));
    ModelAnalysis& analysis = a.fit_once();
    EXPECT_TRUE(analysis.iteration_converged());
    EXPECT_LT(analysis.fitted_value(), 1e-12);
    for (const ReferenceParameter& p : read_reference(m.name)) {
      SCOPED_TRACE(label_of(p));
      EXPECT_NEAR(estimate_of(a.run.model1, p), p.truth, 1e-6);
    }
  }
}

TEST(ModelFit, IterationTableHasAStartRowAndOneRowPerTrial) {
  const FitModel& m = fit_models()[1];
  FitRun a(specification(m, "DATA=RAW, NT=3000") + read_fixture("fit/var1_two_factor.dat"));
  ModelAnalysis& analysis = a.fit_once();
  const std::string report = a.report.str();
  EXPECT_EQ(count_of(report, " o=======================o\n | Iteration information |\n"), 1);
  EXPECT_EQ(count_of(report, " Iter.  step         SSR       P.SSR      M Rcos    M Constr nrep nacb\n"), 1);
  const std::vector<std::string> rows = iteration_rows(report);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(0, 12), "     0     0");
  EXPECT_EQ(rows[0].size(), 60u);
  EXPECT_EQ(rows.back().substr(0, 6), format_I(analysis.iterations_run(), 6));
  EXPECT_EQ(count_of(report, "A step of x stands for 2 to the power of minus x\n\nIteration procedure complete.\n\n"
                             "Convergence limit for residual cosines = 0.000100 on 2 consecutive iterations.\n\n\n"
                             "Convergence Limit for constraint violations = 1.0000E-06\n"
                             "Value of the maximum constraint violation = "),
            1);
  // The last two rows meet the criteria: cosine below 1e-4, constraints below 1e-6.
  for (std::size_t k = rows.size() - 2; k < rows.size(); ++k) {
    EXPECT_LT(std::stod(rows[k].substr(36, 12)), 1e-4) << rows[k];
    EXPECT_LT(std::stod(rows[k].substr(48, 12)), 1e-6 + 5e-7) << rows[k];
  }
  // The fit value is recomputed at the final estimates.
  EXPECT_NEAR(analysis.fitted_value(), std::stod(rows.back().substr(12, 12)), 1e-6);
}

TEST(ModelFit, IterationLimitRestoresTheBestPointWithAWarning) {
  const FitModel& m = fit_models()[2];
  FitRun a(specification(m, "DATA=RAW, NT=3000", ", MAXIT=2") + read_fixture("fit/arma11_two_factor.dat"));
  ModelAnalysis& analysis = a.fit_once();
  const std::string report = a.report.str();
  EXPECT_FALSE(analysis.iteration_converged());
  EXPECT_EQ(analysis.status_flags()[kNflagUnconverged], 1);
  EXPECT_EQ(count_of(first_iteration_text(report), "\nA step of x stands for 2 to the power of minus x\n"
                                                   "WARNING: Premature termination of iteration\n"
                                                   "Maximum number of    2 iterations attained.\n"),
            1);
  EXPECT_EQ(count_of(report, kRepeatNote), 1);
  EXPECT_EQ(count_of(report, "No improvement"), 0);
  // The best row is printed again after the table; its SSR is the smallest.
  const std::vector<std::string> rows = iteration_rows(report);
  ASSERT_GE(rows.size(), 3u);
  const std::string& repeated = rows.back();
  double smallest = 1e300;
  for (std::size_t k = 1; k + 1 < rows.size(); ++k) smallest = std::min(smallest, std::stod(rows[k].substr(24, 12)));
  EXPECT_DOUBLE_EQ(std::stod(repeated.substr(24, 12)), smallest);
  // F belongs to the restored estimates.
  EXPECT_NEAR(analysis.fitted_value(), std::stod(repeated.substr(12, 12)), 1e-6);
}

TEST(ModelFit, ASingleForcedOrAcceptedStepStillEndsAtAnEvaluatedPoint) {
  // MAXIT = 1 and ISTEPGN = 1: one trial of full length, taken whether or
  // not it lowers the merit; the iteration ends unconverged after it.
  for (const FitModel& m : fit_models()) {
    SCOPED_TRACE(m.name);
    FitRun a(specification(m, "DATA=RAW, NT=3000", ", MAXIT=1, ISTEPGN=1") +
             read_fixture(std::string("fit/") + m.name + ".dat"));
    ModelAnalysis& analysis = a.fit_once();
    const std::string report = a.report.str();
    EXPECT_FALSE(analysis.iteration_converged());
    EXPECT_EQ(analysis.status_flags()[kNflagUnconverged], 1);
    EXPECT_EQ(count_of(first_iteration_text(report), "Maximum number of    1 iterations attained.\n"), 1);
    EXPECT_EQ(count_of(report, kRepeatNote), 1);
    const std::vector<std::string> rows = iteration_rows(report);
    ASSERT_EQ(rows.size(), 3u);  // the start, the trial, the trial again as the final point
    EXPECT_EQ(rows[2], rows[1]);
    // F is that of the final point, after any rescaling of it.
    if (count_of(report, "has been rescaled") == 0) {
      EXPECT_NEAR(analysis.fitted_value(), std::stod(rows[2].substr(12, 12)), 1e-6);
    } else {
      EXPECT_TRUE(std::isfinite(analysis.fitted_value()));
    }
    for (const ReferenceParameter& p : read_reference(m.name)) {
      SCOPED_TRACE(label_of(p));
      EXPECT_TRUE(std::isfinite(estimate_of(a.run.model1, p)));
      if (p.kind == 'L') {
        EXPECT_GT(std::abs(estimate_of(a.run.model1, p)), 0.1);
      }
    }
  }
}

TEST(ModelFit, NoImprovementOverNstopgnIterationsRestoresTheBestPoint) {
  // On this short series the step accepted in iteration 9 lowers the merit
  // but not the best penalised SSR, that of iteration 8 (no_improvement.dat,
  // see make_fit_fixtures.py).
  FitRun a("TITLE = no improvement\nOPTIONS = TYPE=2, DATA=RAW, MV=6, NF=2, NAR=1, NMA=1, NLAG=3, NT=60, NSUB=1, "
           "NSTOPGN=0;\nLAMBDA =\n? 0\n? 0\n? 0\n0 ?\n0 ?\n0 ?\nAR1 =\n? ?\n? ?\nMA1 =\n? ?\n? ?\n"
           "PSI =\n?\n? ?\n***\n" +
           read_fixture("fit/no_improvement.dat"));
  ModelAnalysis& analysis = a.fit_once();
  const std::string report = a.report.str();
  EXPECT_FALSE(analysis.iteration_converged());
  EXPECT_EQ(analysis.status_flags()[kNflagUnconverged], 1);
  EXPECT_EQ(count_of(first_iteration_text(report), "\nA step of x stands for 2 to the power of minus x\n"
                                                   "WARNING: Premature termination of iteration\n"
                                                   "No improvement in P. SSR over    0 iterations.\n"),
            1);
  EXPECT_EQ(count_of(report, kRepeatNote), 1);
  const std::vector<std::string> rows = iteration_rows(report);
  ASSERT_GE(rows.size(), 4u);
  // The first iteration ends in iteration 9, the last row before the best.
  EXPECT_EQ(rows[rows.size() - 2].substr(0, 6), "     9");
  // The repeated row is the best one: the last trial of iteration 8.
  const std::string& best = rows.back();
  EXPECT_EQ(best.substr(0, 6), "     8");
  std::string last_of_8;
  for (std::size_t k = 1; k + 1 < rows.size(); ++k)
    if (rows[k].substr(0, 6) == "     8") last_of_8 = rows[k];
  EXPECT_EQ(best, last_of_8);
  EXPECT_GT(std::stod(rows[rows.size() - 2].substr(24, 12)), std::stod(best.substr(24, 12)));
}

TEST(ModelFit, OneTrialPerIterationTakesEveryStepWhole) {
  const FitModel& m = fit_models()[0];
  FitRun a(specification(m, "DATA=RAW, NT=3000", ", ISTEPGN=1") + read_fixture("fit/ar1_one_factor.dat"));
  ModelAnalysis& analysis = a.fit_once();
  EXPECT_TRUE(analysis.iteration_converged());
  const std::vector<std::string> rows = iteration_rows(a.report.str());
  ASSERT_GE(rows.size(), 3u);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].substr(6, 6), "     0") << rows[k];
    EXPECT_EQ(rows[k].substr(0, 6), format_I(static_cast<int>(k), 6)) << "one row per iteration";
  }
}

TEST(ModelFit, StartValuesFromTheFittedModelRecordConvergeAtOnce) {
  const FitModel& m = fit_models()[2];
  const std::string data = read_fixture("fit/arma11_two_factor.dat");
  FitRun first(specification(m, "DATA=RAW, NT=3000") + data);
  first.fit_once(true);
  const ModelSpecification estimates = first.run.model1;
  first.run.units.fitted_models.close();

  FitRun second(specification(m, "DATA=RAW, NT=3000", ", INBINA=1") + data);
  ASSERT_TRUE(second.run.units.start_values.open_existing_for_reading(first.path("sps")));
  ModelAnalysis& analysis = second.fit_once();
  EXPECT_TRUE(analysis.iteration_converged());
  EXPECT_LE(analysis.iterations_run(), 2);
  EXPECT_EQ(analysis.status_flags()[kNflagStart], 0);
  const StartValueArrays& start = analysis.starting_values();
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(start.load_com(i, j), estimates.loadval(i, j));
  for (const ReferenceParameter& p : read_reference(m.name)) {
    SCOPED_TRACE(label_of(p));
    EXPECT_NEAR(estimate_of(second.run.model1, p), estimate_of(estimates, p), 1e-6);
  }
}

TEST(ModelFit, TwoIndividualsWithTheSameMatricesFitLikeOne) {
  const FitModel& m = fit_models()[1];
  const std::string cor = read_fixture("fit/exact_var1_two_factor.cor");
  FitRun two("TITLE = two\nOPTIONS = TYPE=2, NLAG=3, NSUB=2, DATA=COR, NT=200, " + m.options + ";\n" + m.paragraphs +
             "***\n" + cor + cor);
  ModelAnalysis& analysis = two.fit_once();
  EXPECT_TRUE(analysis.iteration_converged());
  EXPECT_LT(analysis.fitted_value(), 1e-12);
  for (const ReferenceParameter& p : read_reference(m.name)) {
    SCOPED_TRACE(label_of(p));
    EXPECT_NEAR(estimate_of(two.run.model1, p), p.truth, 1e-6);
  }
}

TEST(ModelFit, AnExploratoryStartFromARecordHoldsTheLoadingsRead) {
  const FitModel& m = fit_models()[0];
  const std::string data = read_fixture("fit/ar1_one_factor.dat");
  auto exploratory = [&](const std::string& extra) {
    return "TITLE = exploratory\nOPTIONS = TYPE=1, NLAG=3, NSUB=1, DATA=RAW, NT=3000, " + m.options + extra +
           ";\nMNAMES = Y1, Y2, Y3, Y4;\nFNAMES = F;\n***\n" + data;
  };
  FitRun first(exploratory(""));
  first.fit_once(true);
  const Matrix loadings = first.run.model1.loadval;
  first.run.units.fitted_models.close();

  FitRun second(exploratory(", INBINA=1"));
  ASSERT_TRUE(second.run.units.start_values.open_existing_for_reading(first.path("sps")));
  ModelAnalysis& analysis = second.fit_once();
  EXPECT_TRUE(analysis.iteration_converged());
  EXPECT_LE(analysis.iterations_run(), 2);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(second.run.model1.loadfix(i, 1), 0);
    EXPECT_EQ(second.run.model1.loadval(i, 1), loadings(i, 1));
  }
}

TEST(ModelFit, SpecificFactorsTravelInTheRecordAndLowerTheStartingUniqueVariances) {
  const FitModel& m = fit_models()[3];
  const std::string data = read_fixture("fit/spear_one_factor.dat");
  FitRun first(specification(m, "DATA=RAW, NT=3000") + data);
  first.fit_once(true);
  const ModelSpecification estimates = first.run.model1;
  first.reopen(first.run.units.fitted_models);
  // p = 4, m = 1, a = 1, L = 3: 8 (4 + 1 + 1 + 4 + 1 + 1 + 4) + 4 4 bytes, then rho and xi.
  const FittedModelRecord record =
      read_fitted_model_record(first.run.units.fitted_models, {4, 1, 1, 0, 3, true}, first.console);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(record.rho(i), estimates.rhoval(i));
    EXPECT_EQ(record.xi(i), estimates.xival(i));
  }
  first.reopen(first.run.units.fitted_models);

  // A new run starts xi at its specified 0.25: eps read minus 0.25, not below 0.
  FitRun second(specification(m, "DATA=RAW, NT=3000", ", INBINA=1") + data);
  ASSERT_TRUE(second.run.units.start_values.open_existing_for_reading(first.path("sps")));
  ModelAnalysis& analysis = second.fit_once();
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(analysis.starting_values().eps_com(i), std::max(0.0, estimates.epsval(i) - 0.25));
  }
  EXPECT_TRUE(analysis.iteration_converged());
}

TEST(ModelFit, FittedModelRecordHoldsTheFinalEstimates) {
  const FitModel& m = fit_models()[2];
  FitRun a(specification(m, "DATA=RAW, NT=3000", ", NLCF=5") + read_fixture("fit/arma11_two_factor.dat"));
  a.fit_once(true);
  a.reopen(a.run.units.fitted_models);
  const ModelSpecification& spec = a.run.model1;
  // p = 6, m = 2, a = q = 1, L = 3: 8 (12 + 4 + 4 + 4 + 16 + 2 + 1 + 2 + 1 + 6) + 4 12 bytes.
  const FittedModelRecord record = read_fitted_model_record(a.run.units.fitted_models, {6, 2, 1, 1, 3}, a.console);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(record.load(i, j), spec.loadval(i, j));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(record.eps(i), spec.epsval(i));
  EXPECT_EQ(record.A(1, 2, 2), spec.Aval(1, 2, 2));
  EXPECT_EQ(record.B(1, 1, 1), spec.Bval(1, 1, 1));
  EXPECT_EQ(record.phi.max_lag(), 3);
  EXPECT_NEAR(record.phi(0, 1, 1), 1.0, 1e-6);
  for (int k = 0; k <= 3; ++k) EXPECT_EQ(record.phi(k, 2, 1), a.run.fit1.phival(k, 2, 1));
  EXPECT_EQ(a.run.fit1.phival.max_lag(), 5);
}

}  // namespace
