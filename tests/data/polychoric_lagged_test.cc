#include "data/polychoric_lagged.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/contingency_table.h"
#include "data/polychoric_pair.h"
#include "reference_fixture.h"
#include "support/name_lists.h"
#include "support/text_lines.h"
#include "util/fatal_stop.h"

// lagged_codes.txt (90 occasions of 3 ordinal variables: codes 1..4, the
// codes 3, 5, 7, and -1..1) and its polychoric lagged correlations and
// thresholds in lagged_reference.txt were made in R by
// tests/fixtures/data/make_polychoric_reference.R (an independent two-step
// maximum-likelihood fit of every lagged table, pairing variable a at t
// with variable b at t - l).

namespace {

IntMatrix reference_codes() {
  const auto rows = read_reference_rows(data_fixture_path("lagged_codes.txt"));
  const int nt = static_cast<int>(rows[0][0]);
  const int p = static_cast<int>(rows[0][1]);
  IntMatrix codes(nt, p);
  for (int t = 1; t <= nt; ++t) {
    const std::vector<double>& line = rows[static_cast<std::size_t>(t)];
    for (int v = 1; v <= p; ++v) codes(t, v) = static_cast<int>(line[static_cast<std::size_t>(v) - 1]);
  }
  return codes;
}

struct LaggedReference {
  std::vector<std::vector<double>> r;           // l, a, b, rho
  std::vector<std::vector<double>> thresholds;  // v, then slots 1..K-1
};

// The file's "r" lines and its "t" lines.
LaggedReference read_lagged_reference() {
  NamedReferenceRows rows = read_named_reference_rows(data_fixture_path("lagged_reference.txt"));
  return {rows["r"], rows["t"]};
}

IntMatrix columns_of(const IntMatrix& codes, const std::vector<int>& which) {
  IntMatrix out(codes.rows(), static_cast<int>(which.size()));
  for (int c = 1; c <= out.cols(); ++c) {
    for (int t = 1; t <= codes.rows(); ++t) out(t, c) = codes(t, which[static_cast<std::size_t>(c) - 1]);
  }
  return out;
}

// The threshold slots of variable v as stored in T (column k + 1 = slot k).
void expect_threshold_row(const Matrix& T, int v, const std::vector<double>& inner) {
  SCOPED_TRACE("thresholds of variable " + std::to_string(v));
  const int K = static_cast<int>(inner.size()) + 1;
  EXPECT_EQ(T(v, 1), -1e10);
  for (int k = 1; k < K; ++k) EXPECT_NEAR(T(v, k + 1), inner[static_cast<std::size_t>(k) - 1], 1e-13);
  EXPECT_EQ(T(v, K + 1), 1e10);
  for (int k = K + 1; k <= 10; ++k) EXPECT_EQ(T(v, k + 1), 0.0);
}

std::vector<double> reference_thresholds(const LaggedReference& ref, int v) {
  for (const auto& row : ref.thresholds) {
    if (static_cast<int>(row[0]) == v) return {row.begin() + 1, row.end()};
  }
  ADD_FAILURE() << "no reference thresholds for variable " << v;
  return {};
}

TEST(BuildContingencyTable, PairsTheCurrentRowWithTheEarlierColumnAndDropsEmptyCategories) {
  // Lag 1: (x(t), y(t-1)) for t = 2..5 = (2,5), (2,5), (3,6), (1,6); the
  // code 7 of y occurs only at the last occasion and is empty at lag 1.
  const std::vector<int> x{1, 2, 2, 3, 1};
  const std::vector<int> y{5, 5, 6, 6, 7};
  IntMatrix table(3, 3, -1);
  int nrow = 0, ncol = 0;
  build_contingency_table(x, y, 1, table, nrow, ncol);
  EXPECT_EQ(nrow, 3);
  EXPECT_EQ(ncol, 2);
  const int expected[3][2] = {{0, 1}, {2, 0}, {0, 1}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(table(i, j), expected[i - 1][j - 1]) << i << "," << j;
  }

  // Codes 3, 5, 7 allocate five rows of which two stay empty.
  const std::vector<int> gaps{3, 7, 5, 5, 3, 7};
  const std::vector<int> pairs{0, 1, 1, 0, 0, 1};
  IntMatrix gap_table(5, 2);
  build_contingency_table(gaps, pairs, 0, gap_table, nrow, ncol);
  EXPECT_EQ(nrow, 3);
  EXPECT_EQ(ncol, 2);
  EXPECT_EQ(gap_table(1, 1), 2);  // code 3
  EXPECT_EQ(gap_table(2, 1), 1);  // code 5
  EXPECT_EQ(gap_table(2, 2), 1);
  EXPECT_EQ(gap_table(3, 2), 2);  // code 7
}

TEST(PolychoricFromSample, AgreesWithIndependentLaggedEstimates) {
  const IntMatrix codes = reference_codes();
  const LaggedReference ref = read_lagged_reference();
  LaggedArray R(2, 3, 3, -9.0);
  Matrix T;
  std::ostringstream console;
  polychoric_from_sample(console, codes, padded_numbered_names("VAR", 3), R, &T);
  ASSERT_EQ(ref.r.size(), 3u + 9u + 9u);
  for (const auto& row : ref.r) {
    const int l = static_cast<int>(row[0]), a = static_cast<int>(row[1]), b = static_cast<int>(row[2]);
    SCOPED_TRACE("lag " + std::to_string(l) + " pair " + std::to_string(a) + "," + std::to_string(b));
    EXPECT_NEAR(R(l, a, b), row[3], 1e-6);
    if (l == 0) {
      EXPECT_EQ(R(0, b, a), R(0, a, b));
    }
  }
  for (int v = 1; v <= 3; ++v) EXPECT_EQ(R(0, v, v), 1.0);
  ASSERT_EQ(T.rows(), 3);
  ASSERT_EQ(T.cols(), 11);
  // Variable 2 has the codes 3, 5, 7: three categories, two thresholds.
  for (int v = 1; v <= 3; ++v) expect_threshold_row(T, v, reference_thresholds(ref, v));
  EXPECT_EQ(console.str(),
            "  Calculating polychoric correlations for lag  0\n"
            "  Calculating polychoric correlations for lag  1\n"
            "  Calculating polychoric correlations for lag  2\n");
}

TEST(PolychoricFromSample, SingleVariableGivesUnitLagZeroAndItsAutocorrelations) {
  const IntMatrix codes = columns_of(reference_codes(), {1});
  const LaggedReference ref = read_lagged_reference();
  LaggedArray R(2, 1, 1);
  Matrix T;
  std::ostringstream console;
  polychoric_from_sample(console, codes, padded_numbered_names("VAR", 1), R, &T);
  EXPECT_EQ(R(0, 1, 1), 1.0);
  for (const auto& row : ref.r) {
    if (row[1] == 1 && row[2] == 1) {
      EXPECT_NEAR(R(static_cast<int>(row[0]), 1, 1), row[3], 1e-6);
    }
  }
  // No lag-0 pair exists; the thresholds come from the variable's margin.
  expect_threshold_row(T, 1, reference_thresholds(ref, 1));
}

std::string block_text(const IntMatrix& codes) {
  // Each case on a new line, some continued on a second line (the first
  // one too, so the block is not one case per line), some with commas.
  std::ostringstream text;
  for (int t = 1; t <= codes.rows(); ++t) {
    if (t % 3 == 0 || t == 1) {
      text << codes(t, 1) << ",\n  " << codes(t, 2) << ' ' << codes(t, 3) << '\n';
    } else if (t % 5 == 0) {
      text << codes(t, 1) << ' ' << codes(t, 2) << ", " << codes(t, 3) << "  \n";
    } else {
      text << ' ' << codes(t, 1) << ' ' << codes(t, 2) << ' ' << codes(t, 3) << '\n';
    }
  }
  return text.str();
}

TEST(PolychoricFromFile, ReadsFreeFormatCasesAndMatchesTheSampleEntry) {
  const IntMatrix codes = reference_codes();
  std::istringstream input(block_text(codes) + "NEXT LINE\n");
  std::ostringstream report, console;
  LaggedArray from_file(2, 3, 3);
  Matrix T_file;
  polychoric_from_file(input, report, console, codes.rows(), 3, padded_numbered_names("VAR", 3), {1, 1}, from_file,
                       &T_file);
  LaggedArray from_sample(2, 3, 3);
  Matrix T_sample;
  std::ostringstream sample_console;
  polychoric_from_sample(sample_console, codes, padded_numbered_names("VAR", 3), from_sample, &T_sample);
  EXPECT_EQ(from_file, from_sample);
  EXPECT_EQ(T_file, T_sample);
  EXPECT_EQ(report.str(), "");
  EXPECT_EQ(console.str(), sample_console.str());
  std::string rest;
  std::getline(input, rest);
  EXPECT_EQ(rest, "NEXT LINE");
}

// Lines of a stream with the one leading blank of free-format lines and
// trailing blanks removed.
std::vector<std::string> trimmed_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(' ');
    const auto last = line.find_last_not_of(' ');
    lines.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
  }
  return lines;
}

TEST(PolychoricFromFile, UnreadableBlocksAndWideRangesStop) {
  const std::vector<std::string> read_error{
      "*** Error: cannot read data file. Some possible causes:", "*** (1) Number of cases or variables is incorrect.",
      "*** (2) Data does not consist of integers."};
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
    std::string where = "";  // the case and the cause of a read error
  };
  const Case cases[] = {
      {"fewer cases than announced", "1 2 3\n2 3 1\n", {},
       "3 could not be read: 0 of its MV = 3 codes were read before the end of the file (after line 2)."},
      {"an item that is not an integer", "1 2 3\n2 1.5 1\n3 1 2\n1 1 1\n", {},
       "2 could not be read: line 2: \"1.5\" is not an integer."},
      {"a slash before the last code", "1 2 3\n2 1 /\n3 1 2\n1 1 1\n", {},
       "2 could not be read: 2 of its MV = 3 codes were read before a \"/\" on line 2."},
      {"two variables spanning 11 codes", "0 1 -5\n10 2 5\n3 3 0\n4 4 1\n",
       {"*** Error: range of values for variable number 1", "*** exceeds the limits of this program.",
        "***    MAX - MIN + 1 cannot exceed 10."},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream input(c.text);
    std::ostringstream report, console;
    LaggedArray R(1, 3, 3);
    EXPECT_THROW(polychoric_from_file(input, report, console, 4, 3, padded_numbered_names("VAR", 3), {2, 3}, R),
                 FatalStop);
    std::vector<std::string> expected = c.lines;
    if (expected.empty()) {
      expected = read_error;
      expected.push_back("*** Data set 2, individual 3: case " + c.where);
    }
    EXPECT_EQ(trimmed_lines(report.str()), expected);
    EXPECT_EQ(trimmed_lines(console.str()), expected);
  }
}

std::string warning_line(const std::string& pair, const std::string& message) {
  return "Warning:" + std::string(5, ' ') + pair + std::string(55 - pair.size(), ' ') + message +
         std::string(70 - message.size(), ' ');
}

TEST(PolychoricFromFile, IdenticalVariablesWarnOnceAndAreCountedOnce) {
  // Both variables are variable 1 of the reference series: at lag 0 their
  // product-moment correlation is 1; at lag 1 every pair is its
  // autocorrelation.
  const IntMatrix codes = columns_of(reference_codes(), {1, 1});
  std::ostringstream text;
  for (int t = 1; t <= codes.rows(); ++t) text << codes(t, 1) << ' ' << codes(t, 2) << '\n';
  std::istringstream input(text.str());
  std::ostringstream report, console;
  LaggedArray R(1, 2, 2);
  Matrix T;
  polychoric_from_file(input, report, console, codes.rows(), 2, padded_numbered_names("VAR", 2), {1, 1}, R, &T);
  EXPECT_EQ(R(0, 2, 1), 1.0);
  EXPECT_EQ(R(0, 1, 2), 1.0);
  const std::vector<std::string> expected{
      warning_line("Lag   0  Correlation between VAR2     and VAR1    ",
                   "Product Moment Cor. = 1.00 = Polychoric Cor."),
      "Warning: Stabilization of polychoric coefficient by adding a constant to",
      "all cells of the contingency table was neccessary in : ", "Lag  0:   1 out of    1 cases"};
  const std::vector<std::string> lines = lines_of(report.str());
  EXPECT_EQ(lines, expected);
  // The perfect pair brings no thresholds; each variable keeps its own.
  const LaggedReference ref = read_lagged_reference();
  expect_threshold_row(T, 1, reference_thresholds(ref, 1));
  expect_threshold_row(T, 2, reference_thresholds(ref, 1));
}

TEST(PolychoricFromSample, ZeroVariancePartnerDoesNotWipeThresholds) {
  IntMatrix codes = columns_of(reference_codes(), {1, 2, 3});
  for (int t = 1; t <= codes.rows(); ++t) codes(t, 3) = 4;
  LaggedArray R(1, 3, 3);
  Matrix T;
  std::ostringstream console;
  polychoric_from_sample(console, codes, padded_numbered_names("VAR", 3), R, &T);
  const LaggedReference ref = read_lagged_reference();
  expect_threshold_row(T, 1, reference_thresholds(ref, 1));
  expect_threshold_row(T, 2, reference_thresholds(ref, 2));
  // The constant variable: one category, slot 0 and slot 1 the bounds.
  expect_threshold_row(T, 3, {});
  for (int l = 0; l <= 1; ++l) {
    for (int v = 1; v <= 2; ++v) {
      EXPECT_EQ(R(l, 3, v), 0.0);
      EXPECT_EQ(R(l, v, 3), 0.0);
    }
  }
  EXPECT_EQ(R(0, 3, 3), 1.0);
  EXPECT_EQ(R(1, 3, 3), 0.0);
  EXPECT_NEAR(R(0, 2, 1), 0.6783043721, 1e-6);  // as in lagged_reference.txt
}

TEST(PolychoricFromSample, LagsBeyondTheSeriesGiveZeroCorrelations) {
  // Three occasions leave no pair at lag 3: empty tables count as having no
  // variance and store 0.
  IntMatrix codes(3, 2);
  const int values[3][2] = {{1, 2}, {2, 1}, {3, 3}};
  for (int t = 1; t <= 3; ++t) {
    for (int v = 1; v <= 2; ++v) codes(t, v) = values[t - 1][v - 1];
  }
  LaggedArray R(3, 2, 2, -9.0);
  std::ostringstream console;
  polychoric_from_sample(console, codes, padded_numbered_names("VAR", 2), R);
  for (int a = 1; a <= 2; ++a) {
    for (int b = 1; b <= 2; ++b) EXPECT_EQ(R(3, a, b), 0.0);
  }
  EXPECT_EQ(R(0, 1, 1), 1.0);
}

TEST(ReportPairWarning, LayoutAndMessages) {
  std::ostringstream out;
  report_pair_warning(out, 12, "ANXIETY", "MOOD    ", kZeroVariance);
  report_pair_warning(out, 3, "A", "B", kPerfectNegative);
  EXPECT_EQ(out.str(),
            warning_line("Lag  12  Correlation between ANXIETY  and MOOD    ",
                         "One of the variables have zero variance.") +
                "\n" +
                warning_line("Lag   3  Correlation between A        and B       ",
                             "Product Moment Cor. = -1.00 = Polychoric Cor.") +
                "\n");
}

TEST(PolychoricFromFile, StabilisationNoteHasOneHeadingAndALinePerLag) {
  // Long runs of 1, 2 and 3: identical variables at lag 0 and a lag-1
  // autocorrelation beyond 0.99, so every pair of both lags is refitted.
  std::ostringstream text;
  for (int t = 1; t <= 90; ++t) text << 1 + (t - 1) / 30 << ' ' << 1 + (t - 1) / 30 << '\n';
  std::istringstream input(text.str());
  std::ostringstream report, console;
  LaggedArray R(1, 2, 2);
  polychoric_from_file(input, report, console, 90, 2, padded_numbered_names("VAR", 2), {1, 1}, R);
  // The stored value is that of the stabilised refit.
  IntMatrix lag_one(3, 3, 0);
  for (int i = 1; i <= 3; ++i) lag_one(i, i) = 29;
  lag_one(2, 1) = 1;
  lag_one(3, 2) = 1;
  double refit = 0.0;
  ThresholdSlots row{}, column{};
  ASSERT_EQ(polychoric_pair(lag_one, 3, 3, true, refit, row, column), kEmptyCell);
  EXPECT_EQ(R(1, 1, 2), refit);
  const std::vector<std::string> lines = lines_of(report.str());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "Warning: Stabilization of polychoric coefficient by adding a constant to");
  EXPECT_EQ(lines[2], "all cells of the contingency table was neccessary in : ");
  EXPECT_EQ(lines[3], "Lag  0:   1 out of    1 cases");
  EXPECT_EQ(lines[4], "Lag  1:   4 out of    4 cases");
}

}  // namespace
