// The Yule-Walker path (ROTSTART = 1, and P-technique analyses), on the
// exact lagged correlations of the two-factor VAR(1) model of
// tests/fixtures/analysis/explore (make_explore_fixtures.py there).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explore_test_support.h"
#include "support/text_lines.h"

namespace {

LaggedArray observed_var1() { return read_lagged_text(read_fixture("explore/var1_population.cor"), 2, 6); }

}  // namespace

// The starting solution is the estimate: one record, the rotated start with
// the starting unique variances and the fit value of the start; no iteration.
TEST(YuleWalkerPath, WritesOneRecordOfTheRotatedStart) {
  ExploreRun a(var1_specification("ROT=9, RTYPE=2, ROTSTART=1") + read_fixture("explore/var1_population.cor"));
  a.fit();
  const std::vector<FitResultRecord> records = a.sample_records();
  ASSERT_EQ(records.size(), 1u);
  const FitResultRecord& r = records[0];
  const StartValueArrays& start = a.analysis.starting_values();
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(r.eps(i), start.eps_com(i));
  EXPECT_EQ(r.F, a.analysis.fitted_value());
  const int L = 2;
  // The fit value is that of the start, which the rotation does not change.
  const LaggedArray implied = implied_manifest(r.loadings, r.phi, r.eps, L);
  const LaggedArray observed = observed_var1();
  double ssr = 0.0;
  for (int k = 0; k <= L; ++k)
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) ssr += (observed(k, i, j) - implied(k, i, j)) * (observed(k, i, j) - implied(k, i, j));
  EXPECT_NEAR(r.F, ssr, 1e-10);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(r.Theta11(i, j), r.phi(0, i, j) - r.psi(i, j), 1e-15);
  ASSERT_EQ(a.run.context.BootOrderMatrix.rows(), 6);
  EXPECT_EQ(a.run.context.BootOrderMatrix(2, 1), r.loadings(2, 1));
  const std::string report = a.report.str();
  EXPECT_EQ(count_of(report, "Iteration information"), 0);
  EXPECT_EQ(count_of(report, "* Estimates after oblique GEOMIN rotation *"), 1);
  EXPECT_EQ(count_of(report, "Factor correlation function Phi: Implied Vs. Model free"), 1);
  EXPECT_EQ(count_of(report, "| Measurement error variances |"), 1);
  EXPECT_EQ(count_of(report, "Discrepancy function"), 1);
  EXPECT_EQ(a.run.model1.nlag, L);
}

// A P-technique analysis fits lag 0 alone; its record adds the squared
// observed correlations of the other lags to the fit value.
TEST(YuleWalkerPath, PTechniqueFitsLagZeroOnly) {
  ExploreRun a(var1_specification("ROT=9, RTYPE=2, PFACTOR=YES") + read_fixture("explore/var1_population.cor"));
  EXPECT_EQ(a.run.model1.rotstart, 1);  // forced by the details print
  a.fit();
  const std::vector<FitResultRecord> records = a.sample_records();
  ASSERT_EQ(records.size(), 1u);
  const FitResultRecord& r = records[0];
  const LaggedArray implied = implied_manifest(r.loadings, r.phi, r.eps, 2);
  const LaggedArray observed = observed_var1();
  double lag0 = 0.0, later = 0.0;
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) {
      lag0 += (observed(0, i, j) - implied(0, i, j)) * (observed(0, i, j) - implied(0, i, j));
      for (int k = 1; k <= 2; ++k) later += observed(k, i, j) * observed(k, i, j);
    }
  EXPECT_NEAR(r.F, lag0 + later, 1e-10);
  EXPECT_NEAR(a.analysis.lagged_sum_of_squares(), later, 1e-10);
}

// One factor: no rotation, the heading at every print level, the start in
// the record, no stored loadings.
TEST(YuleWalkerPath, OneFactorKeepsTheStartUnrotated) {
  ExploreRun a("TITLE = One factor\nOPTIONS = DATA=COR, NT=3000, TYPE=1, MV=3, NF=1, NAR=1, NLAG=2, NSUB=1, "
               "ROT=9, RTYPE=2, ROTSTART=1, PRINT=0;\nMNAMES = Y1, Y2, Y3;\n***\n"
               " 1.0 0.56 0.48\n 0.56 1.0 0.42\n 0.48 0.42 1.0\n"
               " 0.28 0.24 0.2\n 0.25 0.22 0.18\n 0.2 0.18 0.15\n"
               " 0.14 0.12 0.1\n 0.12 0.11 0.09\n 0.1 0.09 0.07\n");
  a.fit();
  const std::vector<FitResultRecord> records = a.sample_records();
  ASSERT_EQ(records.size(), 1u);
  const StartValueArrays& start = a.analysis.starting_values();
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(records[0].loadings(i, 1), start.load_com(i, 1));
  EXPECT_EQ(records[0].A(1, 1, 1), start.A_com(1, 1, 1));
  EXPECT_EQ(count_of(a.report.str(), "Rotation is not possible when there is only one factor."), 1);
  EXPECT_EQ(count_of(a.report.str(), "Estimates after oblique"), 0);
  EXPECT_TRUE(a.run.context.BootOrderMatrix.empty());
}

// Reported lags beyond the fitted ones: the implied side is computed for
// them, the record keeps lags 0..L.
TEST(YuleWalkerPath, ReportsLagsBeyondTheFit) {
  ExploreRun a(var1_specification("ROT=9, RTYPE=2, ROTSTART=1, NLCF=4", "", "DATA=RAW, NT=3000") +
               read_fixture("explore/var1_series.dat"));
  a.fit();
  const std::string report = a.report.str();
  EXPECT_EQ(count_of(report, "Lag 4 of TS-implied Phi"), 1);
  EXPECT_EQ(count_of(report, "nan"), 0);
  const std::vector<FitResultRecord> records = a.sample_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].phi.max_lag(), 2);
}

// The print level selects the trace heading and the per-individual
// comparison; every individual gets its own numbered comparison.
TEST(YuleWalkerPath, PrintLevelsAndIndividuals) {
  struct Case {
    int print;
    int subjects;
    int trace_headings;
    int comparisons;
    int numbered;  // "Subject No. " lines of the comparisons
  };
  for (const Case& c : {Case{1, 1, 0, 0, 0}, Case{3, 1, 1, 1, 0}, Case{2, 2, 0, 2, 2}}) {
    SCOPED_TRACE(c.print);
    std::string data;
    for (int s = 1; s <= c.subjects; ++s) data += read_fixture("explore/var1_population.cor");
    std::string text = var1_specification("ROT=9, RTYPE=2, ROTSTART=1, PRINT=" + std::to_string(c.print)) + data;
    text.replace(text.find("NSUB=1"), 6, "NSUB=" + std::to_string(c.subjects));
    ExploreRun a(text);
    a.fit();
    const std::string report = a.report.str();
    EXPECT_EQ(count_of(report, "Rotation iteration information"), c.trace_headings);
    EXPECT_EQ(count_of(report, "Factor correlation function Phi: Implied Vs. Model free"), c.comparisons);
    EXPECT_EQ(count_of(report, "Subject No.    1") + count_of(report, "Subject No.    2"), c.numbered);
    EXPECT_EQ(count_of(report, "Time series fit measures"), c.subjects);
    EXPECT_EQ(a.sample_records().size(), 1u);
  }
}
