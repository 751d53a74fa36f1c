// Final estimates: rescaling of variables whose implied variance is not 1,
// the fit value of the reported estimates, boundary flags and the list of
// parameters at their bounds; and the starting values a pattern fixes. The
// exact lagged correlations come from
// tests/fixtures/analysis/fit/make_fit_fixtures.py.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "analysis/model_analysis.h"
#include "analysis_test_support.h"
#include "support/fit_models.h"
#include "support/text_lines.h"

namespace {

// The exact one-factor AR(1) correlations with loadings 0.8, 0.7, 0.6, 0.5:
// a lower bound of 0.6 on the unique variances holds the first two above
// their true 0.36 and 0.51, so their implied variances exceed 1.
std::string bounded_specification(const std::string& lambda) {
  return "TITLE = rescaling\nOPTIONS = TYPE=2, DATA=COR, NT=200, NLAG=3, NSUB=1, MV=4, NF=1, NAR=1, MERRORBL=0.6;\n"
         "MNAMES = Y1, Y2, Y3, Y4;\nFNAMES = F;\nLAMBDA =\n" + lambda + "AR1 =\n?\n***\n" +
         read_fixture("fit/exact_ar1_one_factor.cor");
}

TEST(FinalEstimates, VariablesWithImpliedVarianceAboveOneAreRescaled) {
  FitRun a(bounded_specification("?\n?\n?\n?\n"));
  ModelAnalysis& analysis = a.fit_once();
  const std::string report = a.report.str();
  const ModelSpecification& spec = a.run.model1;
  EXPECT_EQ(count_of(report, "Note: The   1th manifest variable has been rescaled\n"), 1);
  EXPECT_EQ(count_of(report, "Note: The   2th manifest variable has been rescaled\n"), 1);
  EXPECT_EQ(count_of(report, "th manifest variable has been rescaled"), 2);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(spec.loadval(i, 1) * spec.loadval(i, 1) * a.run.fit1.phival(0, 1, 1) + spec.epsval(i), 1.0, 1e-6);
  }
  // Divided by an implied variance above 1, the bound variances fall below 0.6.
  EXPECT_LT(spec.epsval(1), 0.6);
  EXPECT_EQ(analysis.status_flags()[kNflagErrorVariance], 1);
  EXPECT_GT(analysis.status_flags()[kNflagNacb], 0);  // nacb: the variances held at the bound
  // F is that of the rescaled estimates, not of the last step.
  std::istringstream cor(read_fixture("fit/exact_ar1_one_factor.cor"));
  LaggedArray observed(3, 4, 4);
  for (int l = 0; l <= 3; ++l)
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) cor >> observed(l, i, j);
  double ssr = 0.0;
  for (int l = 0; l <= 3; ++l)
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 4; ++i) {
        const double implied = spec.loadval(i, 1) * spec.loadval(j, 1) * a.run.fit1.phival(l, 1, 1) +
                               (l == 0 && i == j ? spec.epsval(i) : 0.0);
        const double e = observed(l, i, j) - implied;
        ssr += e * e;
      }
  EXPECT_NEAR(analysis.fitted_value(), ssr, 1e-10);
  // Both variances held at the bound are listed as there, rescaled or not.
  EXPECT_EQ(count_of(report, " o====================o\n | Problem parameters |\n o====================o\n"
                             "      Parameter Name        Problem            Value\n"),
            1);
  EXPECT_EQ(count_of(report, "   L BOUND"), 2);
  EXPECT_EQ(count_of(report, "   U BOUND"), 0);
}

TEST(FinalEstimates, ALoadingSharedByRescaledVariablesIsLeftAsEstimated) {
  FitRun a(bounded_specification("#1\n#1\n?\n?\n"));
  a.fit_once();
  const std::string report = a.report.str();
  const ModelSpecification& spec = a.run.model1;
  EXPECT_EQ(count_of(report, "th manifest variable has been rescaled"), 2);
  EXPECT_EQ(count_of(report, "Note: The shared parameter "), 2);
  EXPECT_EQ(spec.loadval(1, 1), spec.loadval(2, 1));
  // The unique variances are rescaled alone, so the variances are not 1.
  EXPECT_GT(std::abs(spec.loadval(1, 1) * spec.loadval(1, 1) + spec.epsval(1) - 1.0), 1e-3);
}

TEST(FinalEstimates, NoRescalingWhenEveryImpliedVarianceIsOne) {
  FitRun a(specification(fit_models()[0], "DATA=COR, NT=200") + read_fixture("fit/exact_ar1_one_factor.cor"));
  ModelAnalysis& analysis = a.fit_once();
  const std::string report = a.report.str();
  EXPECT_EQ(count_of(report, "rescaled"), 0);
  EXPECT_EQ(count_of(report, "Problem parameters"), 0);
  EXPECT_EQ(count_of(report, " * OLS estimates *\n"), 1);
  EXPECT_EQ(count_of(report, " | Measurement error variances |\n"), 1);
  EXPECT_EQ(analysis.status_flags()[kNflagErrorVariance], 0);
}

TEST(StartingValues, AFixedLoadingOfAConfirmatoryModelStartsAtItsValue) {
  FitRun a("TITLE = fixed\nOPTIONS = TYPE=2, DATA=COR, NT=200, NLAG=3, NSUB=1, MV=4, NF=1, NAR=1;\n"
           "MNAMES = Y1, Y2, Y3, Y4;\nFNAMES = F;\nLAMBDA =\n0.7\n?\n?\n?\nAR1 =\n?\n***\n" +
           read_fixture("fit/exact_ar1_one_factor.cor"));
  ModelAnalysis& analysis = a.fit_once();
  EXPECT_EQ(analysis.starting_values().load_com(1, 1), 0.7);
  EXPECT_EQ(a.run.model1.loadval(1, 1), 0.7);
  EXPECT_EQ(analysis.status_flags()[kNflagStart], 0);
}

}  // namespace
