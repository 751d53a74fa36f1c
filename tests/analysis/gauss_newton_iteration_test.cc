// The Gauss-Newton iteration as an object of its own: run alone on the state
// an analysis reaches before its iteration, it repeats the analysis's own
// iteration, and an object reused for a later fit repeats a fresh one. The
// data are those of the fit tests (tests/fixtures/analysis/fit/, made by
// make_fit_fixtures.py there).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/gauss_newton_iteration.h"
#include "analysis/model_analysis.h"
#include "analysis/weighted_ssr.h"
#include "analysis_test_support.h"
#include "support/fit_models.h"

namespace {

// What a fit holds just before its iteration.
struct StartingPoint {
  ModelSpecification spec;
  ModelFitState fit;
  IterationControl control;
  std::vector<LaggedArray> Tsigma;
  Vector weight;
  double fit_value = 0.0;
};

StartingPoint starting_point_of(FitRun& a) {
  a.run.model1.write_fit_record = 1;
  a.analysis.run_to_iteration(true, AnalysisUnits{});
  StartingPoint p{a.run.model1, a.run.fit(1), a.run.iteration, a.analysis.individual_sigma(), Vector(),
                  a.analysis.fitted_value()};
  const int L = a.analysis.largest_fit_lag();
  p.weight.assign(L + 1, 0.0);
  for (int l = 1; l <= L + 1; ++l) p.weight(l) = p.spec.LagWeight(l);
  return p;
}

// An iteration with its own model state, engine and report; one object for
// every fit it is given.
struct StandaloneIteration {
  ModelSpecification spec;
  ModelFitState fit;
  IterationControl control;
  EstimationEngine engine{spec, fit};
  GaussNewtonIteration iteration{engine, spec, fit, control};
  std::ostringstream console, report;
  LaggedArray rep_sigma;
  double fit_value = 0.0;

  // The first evaluation at the starting point, then the iteration; returns
  // the report text of the iteration.
  std::string fit_from(const StartingPoint& p) {
    spec = p.spec;
    fit = p.fit;
    control = p.control;
    report.str("");
    const LdlNoteChannel notes{spec.printtype, console, report};
    iteration.evaluate_start_constraints(notes, report);
    engine.implied_lagged_matrices(notes, &rep_sigma);
    LaggedArray Sigma, resid_sigma;
    fit_value = weighted_sum_of_squared_residuals(p.Tsigma, rep_sigma, p.weight, spec.printtype, report, Sigma,
                                                  resid_sigma);
    EXPECT_EQ(fit_value, p.fit_value) << "the start is evaluated as the analysis evaluates it";
    const std::size_t start = report.str().size();
    iteration.iterate(GaussNewtonData{p.Tsigma, p.weight, notes}, report, rep_sigma, fit_value);
    return report.str().substr(start);
  }
};

// Fits that leave other state behind for the next, at their own sizes:
// criteria that held, a best point, an ending by no improvement, by the
// limit or by forced steps alone.
struct Fit {
  const char* what;
  std::string text;
};

std::vector<Fit> fits() {
  const std::string short_series =
      "TITLE = short series\nOPTIONS = TYPE=2, DATA=RAW, MV=6, NF=2, NAR=1, NMA=1, NLAG=3, NT=60, NSUB=1";
  const std::string short_patterns =
      ";\nLAMBDA =\n? 0\n? 0\n? 0\n0 ?\n0 ?\n0 ?\nAR1 =\n? ?\n? ?\nMA1 =\n? ?\n? ?\nPSI =\n?\n? ?\n***\n" +
      read_fixture("fit/no_improvement.dat");
  const FitModel& arma = fit_models()[2];
  const std::string arma_raw = read_fixture("fit/arma11_two_factor.dat");
  return {
      {"VAR(1), exact matrices", specification(fit_models()[1], "DATA=COR, NT=200") +
                                     read_fixture("fit/exact_var1_two_factor.cor")},
      {"ARMA(1,1), converged", specification(arma, "DATA=RAW, NT=3000") + arma_raw},
      {"ARMA(1,1), iteration limit", specification(arma, "DATA=RAW, NT=3000", ", MAXIT=2") + arma_raw},
      {"short series, no improvement", short_series + ", NSTOPGN=0" + short_patterns},
      {"short series, halvings to the limit", short_series + ", MAXIT=20" + short_patterns},
      {"short series, one forced step", short_series + ", ISTEPGN=1, MAXIT=1" + short_patterns},
      {"short series, forced and accepted steps", short_series + ", ISTEPGN=1, MAXIT=4" + short_patterns},
  };
}

TEST(GaussNewtonIteration, AloneItRepeatsTheIterationOfTheAnalysis) {
  for (const Fit& f : fits()) {
    SCOPED_TRACE(f.what);
    FitRun a(f.text);
    const StartingPoint start = starting_point_of(a);
    const std::size_t before = a.report.str().size();
    a.analysis.iterate_gauss_newton();
    const std::string by_analysis = a.report.str().substr(before);

    StandaloneIteration alone;
    EXPECT_EQ(alone.fit_from(start), by_analysis);
    EXPECT_EQ(alone.iteration.converged(), a.analysis.iteration_converged());
    EXPECT_EQ(alone.iteration.iterations_run(), a.analysis.iterations_run());
    const std::array<int, kStatusFlagCount>& flags = a.analysis.status_flags();
    EXPECT_EQ(flags[kNflagUnconverged], alone.iteration.converged() ? 0 : 1);
    EXPECT_EQ(flags[kNflagNrep], alone.iteration.final_nrep());
    EXPECT_EQ(flags[kNflagNacb], alone.iteration.final_nacb());
    // The last evaluated trial point stands in para and the value arrays.
    EXPECT_EQ(alone.fit.para, a.run.fit(1).para);
    EXPECT_EQ(alone.spec.loadval, a.run.model1.loadval);
    EXPECT_EQ(alone.spec.Aval, a.run.model1.Aval);
    EXPECT_EQ(alone.spec.epsval, a.run.model1.epsval);
  }
}

TEST(GaussNewtonIteration, AnObjectReusedForALaterFitRepeatsAFreshOne) {
  const std::vector<Fit> fits = ::fits();
  std::vector<StartingPoint> starts;
  for (const Fit& f : fits) {
    FitRun a(f.text);
    starts.push_back(starting_point_of(a));
  }
  for (std::size_t later = 0; later < fits.size(); ++later) {
    StandaloneIteration fresh;
    const std::string expected = fresh.fit_from(starts[later]);
    for (std::size_t earlier = 0; earlier < fits.size(); ++earlier) {
      SCOPED_TRACE(std::string(fits[later].what) + " after " + fits[earlier].what);
      StandaloneIteration reused;
      reused.fit_from(starts[earlier]);
      EXPECT_EQ(reused.fit_from(starts[later]), expected);
      EXPECT_EQ(reused.iteration.converged(), fresh.iteration.converged());
      EXPECT_EQ(reused.iteration.iterations_run(), fresh.iteration.iterations_run());
      EXPECT_EQ(reused.iteration.final_parameters(), fresh.iteration.final_parameters());
      EXPECT_EQ(reused.iteration.status_codes(), fresh.iteration.status_codes());
      EXPECT_EQ(reused.iteration.lower_bounds(), fresh.iteration.lower_bounds());
      EXPECT_EQ(reused.iteration.final_nrep(), fresh.iteration.final_nrep());
      EXPECT_EQ(reused.iteration.final_nacb(), fresh.iteration.final_nacb());
      EXPECT_EQ(reused.fit_value, fresh.fit_value);
      EXPECT_EQ(reused.rep_sigma, fresh.rep_sigma);
      EXPECT_EQ(reused.fit.para, fresh.fit.para);
    }
  }
}

}  // namespace
