// The matrices of estimates, standard errors and limits: the fill rule of
// elements without a quantity number, the blocks each model and PFACTOR
// print, the lags of each block, and the empty lines that go to the report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bootstrap/summaries/bootstrap_summaries.h"
#include "summaries_test_support.h"

namespace {

// Writes synthetic estimates to the files of a run, summarizes them and checks the text that
// print_ci_matrices makes of them. The constructor keeps a fixed order: records are written, the
// files rewound, the parameters numbered and the data set summarized. It then empties both text
// streams, so that a test sees only what the printing itself writes. The tests cut that text up by
// heading and row name and compare the numbers as printed.
struct MatricesRun : SummariesRun {
  MatricesRun(const ModelSpecification& model, const DataSetEstimates& e) : SummariesRun(model, static_cast<int>(e.boot.size())) {
    write_data_set(*this, e);
    rewind();
    summaries.number_model_parameters();
    summaries.summarize_dataset();
    output.str("");
    report.str("");
  }
  BootstrapSummaries summaries{run};
};

// Drops the three characters of the opening mark and the last two of the line, hence size() - 5: "
// | Measurement Error |" has 22 characters and yields the 17 of "Measurement Error".
std::vector<std::string> headings_of(const std::string& text) {
  std::vector<std::string> headings;
  for (const std::string& line : lines_of(text))
    if (line.rfind(" | ", 0) == 0) headings.push_back(line.substr(3, line.size() - 5));
  return headings;
}

int count_lines(const std::string& text, const std::string& start) {
  int n = 0;
  // rfind with position 0 can match only at the start of the line, so this is a prefix test; its
  // result adds 0 or 1.
  for (const std::string& line : lines_of(text)) n += line.rfind(start, 0) == 0;
  return n;
}

// The width of a row name in a single-value matrix: the row's numbers follow.
constexpr std::size_t kRowName = 10;

// The line of the row name after the first line that holds the heading.
std::string row_after(const std::string& text, const std::string& heading, const std::string& row) {
  const std::vector<std::string> lines = lines_of(text);
  // One index serves both searches, so rows of the same name in earlier matrices are passed over.
  // If the heading or the row is not found, the result is an empty string.
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find(heading) == std::string::npos) ++at;
  while (at < lines.size() && lines[at].rfind(row, 0) != 0) ++at;
  return at < lines.size() ? lines[at] : "";
}

// Formats and parses back, so that a stored value can be compared exactly with a printed one:
// 0.12345 becomes 0.123.
double round3(double x) { return std::strtod(format_F(x, 10, 3).c_str(), nullptr); }

// A confirmatory model with a loading fixed at 0.7, a fixed zero loading
// and a shock covariance fixed at 0.2.
struct FixedElementsModel {
  ModelSpecification spec = summary_model(kConfirmatory, 3, 2, 1, 0, 1);
  DataSetEstimates estimates;
  FixedElementsModel() {
    spec.loadfix(1, 2) = 0;  // fixed at 0.7
    spec.loadfix(2, 2) = 0;  // fixed at 0
    // The covariance is symmetric, so both triangles are marked fixed, and fix below writes 0.2 to
    // both.
    spec.psifix(1, 2) = spec.psifix(2, 1) = 0;
    // Must follow the changes to spec, from which the estimates are made.
    estimates = synthetic_estimates(spec, 10, 5u);
    // A fixed element has the same value in the sample and in every replicate.
    const auto fix = [](FitResultRecord& r) {
      r.loadings(1, 2) = 0.7;
      r.psi(1, 2) = r.psi(2, 1) = 0.2;
    };
    fix(estimates.sample);
    for (FitResultRecord& b : estimates.boot) fix(b);
  }
};

TEST(PrintCiMatrices, ElementsWithoutANumberShowTheirSampleValueOrZeroAmongTheErrors) {
  const FixedElementsModel m;
  MatricesRun r(m.spec, m.estimates);
  // The number of a free loading is its row in all_parameters(). The checks below read the
  // estimate from column 1, the standard error from column 2 and the limits from columns 5 and 9.
  const int k = r.summaries.index().INDEX_L(1, 1);
  const Matrix& P = r.summaries.all_parameters();

  r.summaries.print_ci_matrices(1.0, 3, kEstimateColumn, 0);
  const std::string estimates = r.output.str();
  EXPECT_EQ(numbers_after(row_after(estimates, "Factor Loadings", " Y1"), kRowName),
            (std::vector<double>{round3(P(k, 1)), 0.7}));
  EXPECT_EQ(numbers_after(row_after(estimates, "Factor Loadings", " Y2"), kRowName)[1], 0.0);
  EXPECT_EQ(numbers_after(row_after(estimates, "Shock Variable", " F1"), kRowName)[1], 0.2);
  EXPECT_EQ(numbers_after(row_after(estimates, "Shock Variable", " F2"), kRowName)[0], 0.2);
  EXPECT_EQ(numbers_after(row_after(estimates, "Common factor", " F1"), kRowName)[0], 1.0);

  // Without this, row_after would find the rows of the previous print first.
  r.output.str("");
  // The fixed loading and covariance, printed above as 0.7 and 0.2, and the unit diagonal of the
  // factor correlations must all appear as 0 among the errors.
  r.summaries.print_ci_matrices(0.0, 3, kStandardErrorColumn, 0);
  const std::string errors = r.output.str();
  EXPECT_EQ(numbers_after(row_after(errors, "Factor Loadings", " Y1"), kRowName),
            (std::vector<double>{round3(P(k, 2)), 0.0}));
  EXPECT_EQ(numbers_after(row_after(errors, "Shock Variable", " F1"), kRowName)[1], 0.0);
  EXPECT_EQ(numbers_after(row_after(errors, "Shock Variable", " F2"), kRowName)[0], 0.0);
  EXPECT_EQ(numbers_after(row_after(errors, "Common factor", " F2"), kRowName)[1], 0.0);

  r.output.str("");
  r.summaries.print_ci_matrices(1.0, 3, 5, 0, 9);
  const std::string intervals = r.output.str();
  EXPECT_EQ(row_after(intervals, "Factor Loadings", "Y1"),
            "Y1        (" + format_F(P(k, 5), 5, 2) + ";" + format_F(P(k, 9), 6, 2) + ")   ( 0.70;  0.70)");
  // 24 characters cover the name (10) and the first cell (14).
  EXPECT_EQ(row_after(intervals, "Shock Variable", "F2").substr(0, 24), "F2        ( 0.20;  0.20)");
  EXPECT_EQ(row_after(intervals, "Common factor", "F1").substr(0, 24), "F1        ( 1.00;  1.00)");
}

TEST(PrintCiMatrices, BlocksFollowTheOrdersAndPfactor) {
  struct Case {
    const char* what;
    int nar, nma, nlag, pfactor;
    std::vector<std::string> headings;
    // Factor correlations run over lags 0 to nlag, so nlag = 3 gives 4 and nlag = 0 gives 1. With
    // PFACTOR one lag is left and the weight matrices are gone.
    int ar_lags, ma_lags, factor_lags;
  };
  const std::string L = "Factor Loadings", A = "Autoregressive Weight Matrices", B = "Moving Average Weight Matrices",
                    S = "Shock Variable Covariance Matrix", E = "Measurement Error",
                    T = "Predicted Variable Covariance Matrix",
                    F = "Common factor autocorrelation matrices implied by the model";
  const std::vector<Case> cases = {
      {"AR(2) and MA(1)", 2, 1, 3, 0, {L, A, B, S, E, T, F}, 2, 1, 4},
      {"no MA part", 1, 0, 2, 0, {L, A, S, E, T, F}, 1, 0, 3},
      {"no AR part", 0, 2, 2, 0, {L, B, S, E, T, F}, 0, 2, 3},
      {"L = 0", 1, 0, 0, 0, {L, A, S, E, T, F}, 1, 0, 1},
      {"PFACTOR", 2, 1, 3, 1, {L, E, F}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ModelSpecification spec = summary_model(kExploratory, 4, 2, c.nar, c.nma, c.nlag);
    MatricesRun r(spec, synthetic_estimates(spec, 6, 9u));
    // Once with single values from column 1, once with limits from columns 3 and 7: the blocks and
    // lags must be the same.
    for (const std::optional<int> upper : {std::optional<int>(), std::optional<int>(7)}) {
      r.output.str("");
      r.report.str("");
      r.summaries.print_ci_matrices(1.0, 3, upper ? 3 : 1, c.pfactor, upper);
      const std::string text = r.output.str();
      EXPECT_EQ(headings_of(text), c.headings);
      EXPECT_EQ(count_lines(text, "Lag at "), c.ar_lags + c.ma_lags);
      EXPECT_EQ(count_lines(text, " lag "), c.factor_lags);
      // Three empty lines per factor-correlation lag, to the report.
      EXPECT_EQ(r.report.str(), std::string(static_cast<std::size_t>(3 * c.factor_lags), '\n'));
    }
    // PFACTOR is passed as 0 here, so the case that sets it prints its weight matrices too. The
    // lag count starts again at 1 for the MA part.
    if (c.nar == 2) {
      r.output.str("");
      r.summaries.print_ci_matrices(1.0, 3, 1, 0);
      const std::vector<std::string> lines = lines_of(r.output.str());
      std::vector<std::string> lags;
      for (const std::string& line : lines)
        if (line.rfind("Lag at ", 0) == 0) lags.push_back(line);
      EXPECT_EQ(lags, (std::vector<std::string>{"Lag at  1", "Lag at  2", "Lag at  1"}));
    }
  }
}

}  // namespace
