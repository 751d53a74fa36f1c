// The oblique rotation of an exploratory solution, its report, the loadings
// the bootstrap fits are aligned to and the fit-result record, on the
// two-factor VAR(1) model of tests/fixtures/analysis/explore (numpy, see
// make_explore_fixtures.py there): its exact lagged correlations and 3000
// occasions simulated from it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "explore_test_support.h"
#include "support/text_lines.h"

namespace {

const char* const kTargetParagraphs =
    "TARGETL =\n+ 0\n? 0\n? 0\n0 +\n0 ?\n0 ?\nTARGETA =\n? ?\n? ?\n";

Matrix true_loadings() {
  std::istringstream in(read_fixture("explore/var1.truth"));
  return read_matrix_text(in, 6, 2);
}

}  // namespace

// Largest deviations found: 2e-4 (CF-QUARTIMAX and TARGET on the exact
// correlations, whose minimum is the true simple structure; what remains is
// the fit's convergence), 0.0044 (GEOMIN, exact correlations), 0.019
// (GEOMIN, simulated series).
TEST(ExploratoryRotation, RotatedLoadingsRecoverTheSimpleStructure) {
  struct Case {
    const char* what;
    std::string options;
    std::string paragraphs;
    bool simulated;
    double tolerance;
  };
  const Case cases[] = {
      {"CF-QUARTIMAX, exact", "ROT=3, RTYPE=2", "", false, 1e-3},
      {"TARGET, exact", "ROT=10, RTYPE=2", kTargetParagraphs, false, 1e-3},
      {"GEOMIN, exact", "ROT=9, KAPPA=0.01, RTYPE=2", "", false, 0.02},
      {"GEOMIN, simulated", "ROT=9, KAPPA=0.01, RTYPE=1", "", true, 0.04},
  };
  const Matrix truth = true_loadings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data = c.simulated ? read_fixture("explore/var1_series.dat")
                                         : read_fixture("explore/var1_population.cor");
    ExploreRun a(var1_specification(c.options, c.paragraphs, c.simulated ? "DATA=RAW, NT=3000" : "DATA=COR, NT=3000") +
                 data);
    a.fit();
    const std::vector<FitResultRecord> records = a.sample_records();
    ASSERT_EQ(records.size(), 1u);
    const double deviation = deviation_up_to_order_and_sign(records[0].loadings, truth);
    EXPECT_LT(deviation, c.tolerance);
  }
}

// Both RTYPEs store the oblique solution: it implies the manifest matrices of
// the fit, its Theta11 is its own Phi(0) - Psi, the value arrays keep the
// fitted (unrotated) estimates, and its loadings align the bootstrap fits.
TEST(ExploratoryRotation, RecordHoldsTheObliqueSolutionForEitherRtype) {
  for (const int rtype : {1, 2}) {
    SCOPED_TRACE(rtype);
    ExploreRun a(var1_specification("ROT=9, RTYPE=" + std::to_string(rtype)) +
                 read_fixture("explore/var1_population.cor"));
    a.fit();
    const ModelSpecification& spec = a.run.model1;
    const std::vector<FitResultRecord> records = a.sample_records();
    ASSERT_EQ(records.size(), 1u);
    const FitResultRecord& r = records[0];
    const int L = a.analysis.largest_fit_lag();
    EXPECT_LT(max_abs_difference(implied_manifest(r.loadings, r.phi, r.eps, L),
                                 implied_manifest(spec.loadval, a.run.fit1.phival, spec.epsval, L), L),
              1e-10);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(r.eps(i), spec.epsval(i));
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) EXPECT_NEAR(r.Theta11(i, j), r.phi(0, i, j) - r.psi(i, j), 1e-15);
    EXPECT_EQ(r.NFLAG[kNflagArNotStationary], 0);
    EXPECT_EQ(r.NFLAG[kNflagMaNotIdentified], 0);
    ASSERT_EQ(a.run.context.BootOrderMatrix.rows(), 6);
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 6; ++i) EXPECT_EQ(a.run.context.BootOrderMatrix(i, j), r.loadings(i, j));

    const std::string report = a.report.str();
    const bool oblique = rtype == 2;
    EXPECT_EQ(count_of(report, "* Estimates after oblique GEOMIN rotation *"), oblique ? 1 : 0);
    EXPECT_EQ(count_of(report, "Common factor autocorrelation function Phi: Implied Vs. Model free"), oblique ? 1 : 0);
    EXPECT_EQ(count_of(report, "* Estimates after orthogonal GEOMIN rotation: Uncorrelated shocks *"), oblique ? 0 : 1);
    EXPECT_EQ(count_of(report, "* Estimates after orthogonal GEOMIN rotation: Uncorrelated factors *"), oblique ? 0 : 1);
    // The closing sections belong to the oblique report only.
    EXPECT_EQ(count_of(report, "Manifest variable autocorrelation matrices implied by the model"), oblique ? 1 : 0);
    EXPECT_EQ(count_of(report, "Discrepancy function"), oblique ? 1 : 0);
    EXPECT_EQ(spec.nlag, L);
  }
}

// Each observed data set leaves its own rotated loadings for its bootstrap
// fits, whatever RTYPE; TARGET and fits of stored matrices leave none.
TEST(ExploratoryRotation, BootOrderMatrixFollowsEachObservedDataSet) {
  for (const int rtype : {1, 2}) {
    SCOPED_TRACE(rtype);
    ExploreRun a(var1_specification("ROT=9, ISAMPLE=2, RTYPE=" + std::to_string(rtype), "", "DATA=RAW, NT=1500") +
                 read_fixture("explore/var1_series.dat"));
    Matrix first;
    for (int d = 1; d <= 2; ++d) {
      a.fit(AnalysisUnits{std::nullopt, std::nullopt, kSampleLaggedUnit});
      const std::vector<FitResultRecord> records = a.sample_records();
      ASSERT_EQ(records.size(), static_cast<std::size_t>(d));
      const Matrix& stored = a.run.context.BootOrderMatrix;
      ASSERT_EQ(stored.rows(), 6);
      for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(stored(i, j), records.back().loadings(i, j));
      if (d == 1) first = stored;
    }
    EXPECT_NE(first(1, 1), a.run.context.BootOrderMatrix(1, 1));
    // A fit of the stored matrices (a separate fit) never stores loadings.
    a.run.context.BootOrderMatrix = Matrix();
    a.reopen(a.run.units.sample_lagged);
    a.run.model1.dtype = 2;
    a.analysis.run_model_analysis(false, AnalysisUnits{kSampleLaggedUnit, kBootstrapResultsUnit, std::nullopt});
    EXPECT_TRUE(a.run.context.BootOrderMatrix.empty());
    EXPECT_EQ(a.records(a.run.units.bootstrap_results).size(), 1u);
  }
  ExploreRun target(var1_specification("ROT=10, RTYPE=2", kTargetParagraphs) +
                    read_fixture("explore/var1_population.cor"));
  target.fit();
  EXPECT_TRUE(target.run.context.BootOrderMatrix.empty());
}

// The user's factor names come back with a loading target, and the
// rotated solution is compared with it; the print level selects the trace
// heading and the per-individual tables.
TEST(ExploratoryRotation, PrintLevelsAndTargetNames) {
  struct Case {
    int print;
    int trace_headings;
    int phi_tables;
    const char* phi_title;  // the per-individual comparison
  };
  for (const Case& c : {Case{1, 0, 0, "Lag 0 of TS-implied Phi"}, Case{2, 0, 1, "Lag 0 of TS-implied Phi"},
                        Case{3, 1, 1, "Lag 0 of TS-implied Phi"}}) {
    SCOPED_TRACE(c.print);
    ExploreRun a(var1_specification("ROT=10, RTYPE=2, PRINT=" + std::to_string(c.print),
                                    std::string("FNAMES = MOOD, ENERGY;\n") + kTargetParagraphs) +
                 read_fixture("explore/var1_population.cor"));
    a.fit();
    const std::string report = a.report.str();
    EXPECT_EQ(count_of(report, "Rotation iteration information"), c.trace_headings);
    EXPECT_EQ(count_of(report, c.phi_title), c.phi_tables);
    EXPECT_EQ(count_of(report, "* Estimates after oblique TARGET rotation *"), 1);
    EXPECT_EQ(a.run.model1.fnames(1), "MOOD    ");
    EXPECT_GE(count_of(report, "Tar.   Rot."), 1);
    EXPECT_EQ(count_of(report, "Subject No.    1"), 0);  // one individual
  }
}
