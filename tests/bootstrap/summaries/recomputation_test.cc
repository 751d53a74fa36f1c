// The summaries of a confirmatory run (two data sets) and an exploratory run
// against an independent recomputation from the export files:
// tests/fixtures/bootstrap/summaries/check_summaries.py read the spk, bpk and
// tou files this test wrote (kept there as <case>.spk, .bpk, .tou), checked
// the export layout, numbered the quantities by its own rules, found each in
// the export stream, recomputed every standard error and limit and wrote the
// rows to <case>.expected (its report is check_summaries.out). This test
// writes the same files again: spk and bpk must equal the checked ones, and
// every tou value must lie within half a unit of its fourth digit of the
// recomputed value. With CORVANTIDE_UPDATE_GOLDEN set it first replaces the
// kept spk, bpk and tou files (then run the checker again).
//
// The estimates carry the cases the summaries must get right: ties among
// the replicates, replicates equal to the estimate, an estimate above every
// replicate, a quantity whose replicates all equal its estimate (no
// transformed interval), and an estimate outside the logit domain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "bootstrap/summaries/bootstrap_summaries.h"
#include "summaries_test_support.h"
#include "support/reference_rows.h"

namespace {

struct Case {
  const char* name;
  ModelSpecification spec;
  int B;
  int ISAMPLE;
};

ModelSpecification confirmatory_model() {
  ModelSpecification s = summary_model(kConfirmatory, 6, 2, 1, 1, 2);
  for (int i = 4; i <= 6; ++i) s.loadfix(i, 1) = 0;
  for (int i = 1; i <= 3; ++i) s.loadfix(i, 2) = 0;
  s.psifix(1, 2) = s.psifix(2, 1) = 0;
  s.Afix(1, 1, 2) = 0;
  return s;
}

double two_decimals(double x) { return exported_value(std::round(100.0 * x) / 100.0); }

DataSetEstimates case_estimates(const ModelSpecification& spec, int B, unsigned seed) {
  DataSetEstimates e = synthetic_estimates(spec, B, seed);
  FitResultRecord& t = e.sample;
  double largest = -1.0;
  for (std::size_t b = 0; b < e.boot.size(); ++b) {
    FitResultRecord& r = e.boot[b];
    r.loadings(1, 1) = two_decimals(r.loadings(1, 1));        // ties
    r.loadings(2, 1) = two_decimals(r.loadings(2, 1));
    if (b % 5 == 0) r.eps(1) = t.eps(1);                      // replicates equal to the estimate
    r.phi(1, 1, 2) = t.phi(1, 1, 2);                          // no spread at all
    r.eps(2) = exported_value(1.2 + (r.eps(2) - t.eps(2)));   // outside the logit domain
    largest = std::max(largest, r.Theta11(1, 2));
  }
  t.eps(2) = 1.2;
  t.Theta11(1, 2) = t.Theta11(2, 1) = exported_value(largest + 0.01);  // above every replicate
  return e;
}

std::vector<Case> cases() {
  return {{"confirmatory", confirmatory_model(), 40, 2},
          {"exploratory", summary_model(kExploratory, 5, 2, 0, 1, 1), 25, 1}};
}

double half_unit(double v) { return v == 0.0 ? 0.5e-4 : 0.5 * std::pow(10.0, std::floor(std::log10(std::abs(v))) - 3); }

TEST(SummariesRecomputation, TouRowsAgreeWithTheIndependentRecomputationFromTheExports) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    SummariesRun r(c.spec, c.B, c.ISAMPLE);
    for (int d = 1; d <= c.ISAMPLE; ++d) write_data_set(r, case_estimates(c.spec, c.B, 100u + static_cast<unsigned>(d)));
    r.rewind();
    BootstrapSummaries summaries(r.run);
    summaries.number_model_parameters();
    for (int d = 1; d <= c.ISAMPLE; ++d) summaries.summarize_dataset();
    const std::string name = c.name;
    if (std::getenv("CORVANTIDE_UPDATE_GOLDEN") != nullptr) {
      write_text(summaries_fixture(name + ".spk"), r.spk());
      write_text(summaries_fixture(name + ".bpk"), r.bpk());
      write_text(summaries_fixture(name + ".tou"), r.tou());
      continue;
    }
    EXPECT_TRUE(r.spk() == read_text(summaries_fixture(name + ".spk")));
    EXPECT_TRUE(r.bpk() == read_text(summaries_fixture(name + ".bpk")));

    const std::vector<std::string> tou = lines_of(r.tou());
    // The recomputed rows: the quantity number and the 18 values.
    const std::vector<std::vector<double>> expected = read_reference_rows(summaries_fixture(name + ".expected"));
    ASSERT_EQ(tou.size(), expected.size());
    ASSERT_EQ(tou.size(), static_cast<std::size_t>(c.ISAMPLE * summaries.index().Ncount));
    for (std::size_t row = 0; row < tou.size(); ++row) {
      SCOPED_TRACE(tou[row]);
      ASSERT_EQ(expected[row].size(), 19u);
      EXPECT_EQ(std::stoi(tou[row].substr(0, 4)), static_cast<int>(expected[row][0]));
      for (std::size_t f = 0; f < 18; ++f) {
        const double printed = std::strtod(tou[row].substr(5 + 15 * f, 15).c_str(), nullptr);
        const double v = expected[row][f + 1];
        EXPECT_LE(std::abs(printed - v), half_unit(v) * (1.0 + 1e-6)) << "column " << f + 1;
      }
    }
  }
}

// The export blocks carry the records as written: the checker's positions
// then name the same values as the program's tables.
TEST(SummariesRecomputation, ExportStreamsHoldTheRecordsInTheirOrder) {
  const ModelSpecification spec = confirmatory_model();
  SummariesRun r(spec, 5);
  const DataSetEstimates e = case_estimates(spec, 5, 3u);
  write_data_set(r, e);
  r.rewind();
  BootstrapSummaries summaries(r.run);
  summaries.number_model_parameters();
  summaries.summarize_dataset();
  std::vector<double> exported;
  for (const std::string& line : lines_of(r.spk()))
    if (line.size() != 45)
      for (std::size_t f = 0; f + 15 <= line.size(); f += 15) exported.push_back(std::strtod(line.substr(f, 15).c_str(), nullptr));
  EXPECT_EQ(exported, stream_of(e.sample));
}

}  // namespace
