// The reports of an unrotated confirmatory solution through the whole
// analysis: the time-series fit measures and the per-individual comparison
// of implied and model-free autocorrelations, then the residual report. The
// two individuals' correlations come from
// tests/fixtures/analysis/make_reference.py.
#include <gtest/gtest.h>

#include <string>

#include "analysis/model_analysis.h"
#include "analysis_test_support.h"
#include "support/text_lines.h"
#include "util/fortran_format.h"

namespace {

// Two individuals' lagged correlations of lags 0..3, one AR(1) factor
// fitted to lags 0..2 and reported to lag 3.
std::string two_individuals(const std::string& options) {
  return "TITLE = report test\n"
         "OPTIONS = TYPE=2, MV=3, NF=1, NAR=1, NLAG=2, NT=40, DATA=COR, NLCF=3, NSUB=2, " + options + ";\n"
         "MNAMES = Y1, Y2, Y3;\n"
         "FNAMES = F;\n"
         "LAMBDA =\n?\n?\n?\n"
         "AR1 =\n*0.5\n***\n" + read_fixture("cor_two_individuals.txt");
}

std::string run_analysis(AnalysisRun& a) {
  ModelAnalysis analysis(a.run, 1);
  analysis.run_model_analysis(true, AnalysisUnits{});
  return a.report.str();
}

TEST(UnrotatedReports, ConfirmatoryFitReportsEveryIndividualAndTheExtrapolatedLag) {
  AnalysisRun a(two_individuals("PRINT=2"));
  const std::string report = run_analysis(a);
  EXPECT_EQ(count_of(report, "\n | Time series fit measures |\n"), 2);
  EXPECT_EQ(count_of(report, "\n    3  *  "), 2);
  EXPECT_EQ(count_of(report, "\n *   Extrapolation to higher order lags: Does not affect model fit.\n"), 2);
  EXPECT_EQ(count_of(report, "\n\n\nSubject No.    1\n"), 1);
  EXPECT_EQ(count_of(report, "\n\n\nSubject No.    2\n"), 1);
  EXPECT_EQ(count_of(report, "| Common factor autocorrelation function Phi: Implied Vs. Model free |"), 2);
  // Lags 0..3 per individual, the dash line after lag 2.
  EXPECT_EQ(count_of(report, "Lag 3 of TS-implied Phi      Lag 3 of TS-free Phi\n"), 2);
  EXPECT_EQ(count_of(report, "| Manifest variable autocorrelation residual matrices |"), 2);
  EXPECT_EQ(count_of(report, "\n Overall "), 2);
  EXPECT_EQ(count_of(report, "\n Total "), 1);
  // Free parameters less the unit variance and the one stationarity constraint.
  EXPECT_NE(report.find("\nEffective number of parameters" + std::string(9, ' ') + format_I(a.run.fit1.npar() - 2, 4) +
                        "\n"),
            std::string::npos);
  EXPECT_EQ(a.run.model1.nlag, 2);
}

TEST(UnrotatedReports, PrintOneKeepsTheMeasuresAndTablesButNotTheMatrices) {
  AnalysisRun a(two_individuals("PRINT=1"));
  const std::string report = run_analysis(a);
  EXPECT_EQ(count_of(report, "| Time series fit measures |"), 2);
  EXPECT_EQ(count_of(report, "Implied Vs. Model free"), 0);
  EXPECT_EQ(count_of(report, "residual matrices"), 0);
  EXPECT_EQ(count_of(report, "| Discrepancy function: Sum of squared residuals |"), 2);
  EXPECT_EQ(count_of(report, "| Discrepancy function: Sum of squared residuals for all individuals |"), 1);
}

}  // namespace
