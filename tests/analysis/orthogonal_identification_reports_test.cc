// The three orthogonal identifications of an exploratory fit (RTYPE = 1), on
// the exact lagged correlations of the two-factor VAR(1) model of
// tests/fixtures/analysis/explore (make_explore_fixtures.py there). Each printed
// identification must imply the manifest matrices of the fit (to the three
// printed decimals) and have its defining property.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explore_test_support.h"
#include "support/name_lists.h"
#include "support/text_lines.h"
#include "util/matrix_algebra.h"

namespace {

struct PrintedSolution {
  Matrix loadings;
  Matrix psi;
  LaggedArray phi;
};

// The loadings, the shock covariance and Phi(0..L) of the printout that
// starts at line `at`.
PrintedSolution read_printed_solution(const std::vector<std::string>& lines, std::size_t at, int L) {
  const NameList variables = name_list({"Y1", "Y2", "Y3", "Y4", "Y5", "Y6"});
  const NameList factors = name_list({"Factr  1", "Factr  2"});
  PrintedSolution s;
  std::size_t k = line_with(lines, "| Factor loadings |", at);
  s.loadings = printed_matrix(lines, k, variables, 2);
  k = line_with(lines, "| Shock covariance matrix |", k);
  s.psi = printed_matrix(lines, k, factors, 2);
  k = line_with(lines, "| Common factor autocorrelation matrices implied by the model |", k);
  s.phi.assign(L, 2, 2, 0.0);
  for (int lag = 0; lag <= L; ++lag) {
    k = line_with(lines, " lag  " + std::to_string(lag), k);
    set_lag_block(s.phi, lag, printed_matrix(lines, k, factors, 2));
  }
  return s;
}

}  // namespace

TEST(OrthogonalIdentificationReports, EachIdentificationKeepsTheFitAndHasItsProperty) {
  ExploreRun a(var1_specification("ROT=2, RTYPE=1, PRINT=3") + read_fixture("explore/var1_population.cor"));
  a.fit();
  const ModelSpecification& spec = a.run.model1;
  const int L = a.analysis.largest_fit_lag();
  const LaggedArray fitted = implied_manifest(spec.loadval, a.run.fit1.phival, spec.epsval, L);
  const std::vector<std::string> lines = lines_of(a.report.str());
  struct Case {
    const char* title;
    bool diagonal_psi;
    bool identity_phi0;
  };
  for (const Case& c : {Case{"* Estimates after orthogonal CF-VARIMAX rotation: Uncorrelated shocks *", true, false},
                        Case{"* Estimates after orthogonal CF-VARIMAX rotation: Uncorrelated factors *", false, true},
                        Case{"* Alternative Identification: Uncorrelated factors and uncorrelated shocks *", true,
                             true}}) {
    SCOPED_TRACE(c.title);
    const std::size_t at = line_with(lines, c.title);
    ASSERT_LT(at, lines.size());
    const PrintedSolution s = read_printed_solution(lines, at, L);
    EXPECT_LT(max_abs_difference(implied_manifest(s.loadings, s.phi, spec.epsval, L), fitted, L), 5e-3);
    if (c.diagonal_psi) {
      EXPECT_EQ(s.psi(1, 2), 0.0);
    }
    if (c.identity_phi0) {
      EXPECT_EQ(s.phi(0, 1, 2), 0.0);
      EXPECT_EQ(s.phi(0, 1, 1), 1.0);
    }
  }
  // The record was written before, with the oblique solution.
  const std::vector<FitResultRecord> records = a.sample_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_GT(std::abs(records[0].phi(0, 1, 2)), 0.1);
  EXPECT_GT(count_of(a.report.str(), "Rotation iteration information"), 2);
}

// At PRINT 1 and 2 the first two identifications print in full, the third
// is computed and not printed; the criterion's name heads the titles.
TEST(OrthogonalIdentificationReports, PrintLevelsSelectTheSections) {
  for (const int print : {1, 2, 20}) {
    SCOPED_TRACE(print);
    ExploreRun a(var1_specification("ROT=10, RTYPE=1, PRINT=" + std::to_string(print),
                                    "TARGETL =\n+ 0\n? 0\n? 0\n0 +\n0 ?\n0 ?\nTARGETA =\n? ?\n? ?\n") +
                 read_fixture("explore/var1_population.cor"));
    a.fit();
    const std::string report = a.report.str();
    EXPECT_EQ(count_of(report, "* Estimates after orthogonal TARGET rotation: Uncorrelated shocks *"), 1);
    EXPECT_EQ(count_of(report, "* Estimates after orthogonal TARGET rotation: Uncorrelated factors *"), 1);
    EXPECT_EQ(count_of(report, "Alternative Identification"), print == 20 ? 1 : 0);
    EXPECT_EQ(count_of(report, "Rotation iteration information"), print == 20 ? 3 : 0);
    EXPECT_GE(count_of(report, "Tar.   Rot."), 2);  // the TARGET comparisons
    EXPECT_EQ(count_of(report, "is singular"), 0);
    EXPECT_EQ(a.sample_records().size(), 1u);
  }
}

// A second factor that is the first one's previous value has no shocks of
// its own: Psi is singular, so only the identification with uncorrelated
// factors is reported, and the record is written all the same.
TEST(OrthogonalIdentificationReports, SingularPsiLeavesTheUncorrelatedFactorsAlone) {
  ExploreRun a(var1_specification("ROT=9, RTYPE=1, PRINT=3") + read_fixture("explore/singular_psi_population.cor"));
  a.fit();
  const std::vector<std::string> lines = lines_of(a.report.str());
  const std::size_t shocks =
      line_with(lines, " Psi is singular. Orthogonal rotation with uncorrelated shocks is not possible");
  const std::size_t both = line_with(lines, " Psi/Phi-0 is singular. Orthogonal rotation with uncorrelated shocks and "
                                            "uncorrelated factors is not possible");
  const std::size_t factors = line_with(lines, "* Estimates after orthogonal GEOMIN rotation: Uncorrelated factors *");
  ASSERT_LT(both, lines.size());
  EXPECT_LT(shocks, factors);
  EXPECT_LT(factors, both);
  // Three empty lines on either side of each message.
  for (const std::size_t k : {shocks, both})
    for (const std::size_t d : {1u, 2u, 3u}) {
      EXPECT_EQ(lines[k - d], "");
      EXPECT_EQ(lines[k + d], "");
    }
  const std::string report = a.report.str();
  EXPECT_EQ(count_of(report, "Uncorrelated shocks *"), 0);
  EXPECT_EQ(count_of(report, "Phi-0 is singular. Orthogonal rotation with uncorrelated factors"), 0);
  EXPECT_EQ(count_of(report, "Alternative Identification"), 0);
  const std::vector<FitResultRecord> records = a.sample_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].NFLAG[kNflagPsiPivot], 1);  // a pivot of Psi at zero
}
