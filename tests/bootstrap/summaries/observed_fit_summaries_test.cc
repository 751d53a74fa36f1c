// The summaries on the record of a real fit: the confirmatory ARMA(1, 1)
// model of the fit tests of the analysis fitted to its raw series
// (tests/fixtures/analysis/fit/arma11_two_factor.dat, made by
// make_fit_fixtures.py there) with NLCF above NLAG, so that the reported lags
// (NLCF) differ from the lags the record holds (NLAG). The summaries read the
// record at the sizes model 1 has after its fits and report the fitted values
// as estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "bootstrap/summaries/bootstrap_summaries.h"
#include "summaries_test_support.h"
#include "support/fit_models.h"
#include "support/text_files.h"

namespace {

TEST(ObservedFitSummaries, ReadTheRecordOfARealFitAtTheModelsSizes) {
  const FitModel& m = fit_models()[2];  // arma11_two_factor
  FitRun a(specification(m, "DATA=RAW, NT=3000", ", NLCF=5") +
           read_text(fixture_path("analysis/fit/arma11_two_factor.dat")));
  a.fit_once();
  RunState& run = a.run;
  const ModelSpecification& spec = run.model1;
  ASSERT_EQ(spec.nlag, 3);
  ASSERT_EQ(run.fit1.phival.max_lag(), 5);

  // Five bootstrap records around the fit, at the sizes of its record.
  const int B = 5;
  run.units.sample_results.rewind();
  const FitResultRecord fitted = read_fit_result_record(run.units.sample_results, sizes_of(spec), a.console);
  ASSERT_TRUE(run.units.bootstrap_results.open_create_for_read_write(a.path("bpb")));
  for (int b = 1; b <= B; ++b) {
    FitResultRecord r = fitted;
    for (int c = 0; c < r.loadings.size(); ++c) r.loadings.data()[c] += 0.01 * (b - 3);
    write_fit_result_record(run.units.bootstrap_results, r, sizes_of(spec), std::cout);
  }
  ASSERT_TRUE(run.units.table.open_replace_for_writing(a.path("tou")));
  ASSERT_TRUE(run.units.sample_export.open_replace_for_writing(a.path("spk")));
  ASSERT_TRUE(run.units.bootstrap_export.open_replace_for_writing(a.path("bpk")));
  run.units.sample_results.rewind();
  run.units.bootstrap_results.rewind();
  run.boot.BNUMBER = B;
  run.boot.ISAMPLE = 1;
  run.boot.CITYPE = 3;
  run.boot.CILEVEL = 95;

  BootstrapSummaries summaries(run);
  summaries.number_model_parameters();
  summaries.summarize_dataset();
  const QuantityIndex& x = summaries.index();
  const Matrix& P = summaries.all_parameters();
  // Free loadings 6, weights 2 + 2, Psi 2 (diagonal), eps 6, Theta11 3,
  // Phi lag 0: 1, lags 1..3: 12.
  EXPECT_EQ(x.Ncount, 6 + 4 + 2 + 6 + 3 + 1 + 12);
  EXPECT_EQ(x.INDEX_Phi.max_lag(), 3);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 6; ++i) {
      const int k = x.INDEX_L(i, j);
      EXPECT_EQ(k == 0, spec.loadval(i, j) == 0.0);
      if (k != 0) {
        EXPECT_EQ(P(k, 1), spec.loadval(i, j));
        // The replicates are the estimate shifted by -0.02 .. 0.02.
        EXPECT_NEAR(P(k, 2), 0.01 * std::sqrt(2.0), 1e-12);
      }
    }
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(P(x.Index_eps(i), 1), spec.epsval(i));
  EXPECT_EQ(P(x.INDEX_A(1, 2, 2), 1), spec.Aval(1, 2, 2));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(P(x.INDEX_Phi(k, 2, 1), 1), run.fit1.phival(k, 2, 1));
  EXPECT_EQ(P(x.INDEX_Phi(0, 1, 2), 1), run.fit1.phival(0, 1, 2));
  run.units.table.io().flush();
  EXPECT_EQ(lines_of(read_text(a.path("tou"))).size(), static_cast<std::size_t>(x.Ncount));
}

}  // namespace
