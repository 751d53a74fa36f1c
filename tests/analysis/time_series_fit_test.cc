/*
 * Checks report_time_series_fit, which estimates factor autocorrelations from each subject's
 * lagged correlations without using the time series model and measures how far the implied ones
 * lie from them. The first test compares two individuals with the stored numpy values, both in the
 * returned arrays and line by line in the report. The others use matrices small enough to work out
 * by hand, including a singular Lambda'Lambda, which stops the whole report, and a bad variance,
 * which costs one subject its rows. Output arrays filled with 7 beforehand show where nothing was
 * written.
 */
#include "analysis/time_series_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/matrix_builders.h"
#include "support/text_lines.h"
#include "two_individuals_reference.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"

namespace {

// The indicator must be five characters wide, blank or with a star for an extrapolated lag. The
// widths 5, 5, 15 and 15 then match the column headings.
std::string measures_line(int k, const char* indicator, double ssr, double rmr) {
  return format_I(k, 5) + indicator + format_E(ssr, 15, 3) + format_E(rmr, 15, 2);
}

TEST(ReportTimeSeriesFit, TwoIndividualsAgainstNumpyWithAnExtrapolatedLag) {
  std::ostringstream report, console;
  std::vector<LaggedArray> free(2, LaggedArray(2, 2, 2, 0.0));
  const int code = report_time_series_fit(report, console, two_individuals::Tsigma(), 2, 1, two_individuals::loadings(),
                                          two_individuals::phi(), two_individuals::eps(), &free);
  EXPECT_EQ(code, 0);
  for (int s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    const LaggedArray expected = two_individuals::model_free_phi(s);
    for (int k = 0; k <= 2; ++k)
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) EXPECT_NEAR(free[static_cast<std::size_t>(s - 1)](k, i, j), expected(k, i, j), 1e-12);
  }
  // The measures as printed: one block per individual, each after its own
  // boxed "Subject" heading; lag 2 lies beyond L = 1.
  const std::vector<std::string> lines = lines_of(report.str());
  // Two empty lines and the dashes open the report once, before the first subject; everything in
  // the loop is repeated for each subject.
  std::vector<std::string> expected{"", "", std::string(80, '-')};
  for (int s = 1; s <= 2; ++s) {
    const two_individuals::PhiMeasures m = two_individuals::phi_measures(s);
    const std::vector<std::string> block{
        " o=============o", " | Subject   " + std::to_string(s) + " |", " o=============o", "", "",
        " o==========================o", " | Time series fit measures |", " o==========================o", "", "",
        "  Lag            SSR(Phi)       RMR(Phi)",
        measures_line(0, "     ", m.ssr[0], m.rmr[0]),
        measures_line(1, "     ", m.ssr[1], m.rmr[1]),
        measures_line(2, "  *  ", m.ssr[2], m.rmr[2]),
        " *   Extrapolation to higher order lags: Does not affect model fit."};
    expected.insert(expected.end(), block.begin(), block.end());
  }
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(console.str(), "");
}

TEST(ReportTimeSeriesFit, OneFactorShowsZeroAtLagZeroAndDividesLaterLagsByOne) {
  // Lambda = (1, 1)', eps = 0.5: Phi~(0) = (1/4)(sum of R(0) - E) = 0.5,
  // Phi~(1) = (1/4) sum of R(1) = 0.3, so Phi^(1) = 0.6 against an implied 0.5.
  Matrix lambda(2, 1, 1.0);
  Vector e(2, 0.5);
  LaggedArray R(1, 2, 2);
  set_lag_block(R, 0, matrix_of({{1.0, 0.5}, {0.5, 1.0}}));
  set_lag_block(R, 1, matrix_of({{0.3, 0.3}, {0.3, 0.3}}));
  LaggedArray phi(1, 1, 1);
  phi(0, 1, 1) = 1.0;
  phi(1, 1, 1) = 0.5;
  std::ostringstream report, console;
  std::vector<LaggedArray> free(1, LaggedArray(1, 1, 1, 0.0));
  ASSERT_EQ(report_time_series_fit(report, console, {R}, 1, 1, lambda, phi, e, &free), 0);
  EXPECT_NEAR(free[0](1, 1, 1), 0.6, 1e-15);
  const std::vector<std::string> lines = lines_of(report.str());
  // Three opening lines, five for each of the two boxes with their empty lines, one line of column
  // headings and two lags make 16. Both lags are fitted, so no extrapolation footnote follows.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[14], measures_line(0, "     ", 0.0, 0.0));
  EXPECT_EQ(lines[15], measures_line(1, "     ", 0.01, 0.1));
}

TEST(ReportTimeSeriesFit, SingularLambdaPrimeLambdaGivesANoteAndLeavesTheOutputAlone) {
  Matrix lambda(3, 2, 0.0);
  // Every entry of Lambda'Lambda becomes 3 * 0.25 = 0.75, so its determinant is 0 and it has no
  // inverse.
  for (int i = 1; i <= 3; ++i) lambda(i, 1) = lambda(i, 2) = 0.5;  // two equal columns
  Vector e(3, 0.75);
  std::vector<LaggedArray> free(1, LaggedArray(0, 2, 2, 7.0));
  std::ostringstream report, console;
  const int code = report_time_series_fit(report, console, {LaggedArray(0, 3, 3, 0.2)}, 0, 0, lambda,
                                          LaggedArray(0, 2, 2, 0.0), e, &free);
  EXPECT_NE(code, 0);
  EXPECT_EQ(free[0], LaggedArray(0, 2, 2, 7.0));
  const std::vector<std::string> lines = lines_of(report.str());
  // The two empty lines and the dashes are already written when the singularity is found, and the
  // note is the fourth and last line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "Note: Lambda'Lambda is singular: the time series fit measures cannot be computed.");
  EXPECT_EQ(report.str().find("Subject"), std::string::npos);
}

// Loadings whose factor carries (almost) nothing leave a lag-0 model-free
// variance that is not positive: the subject gets a note, not rows of NaN.
TEST(ReportTimeSeriesFit, ANonPositiveModelFreeVarianceGivesANoteInPlaceOfTheRows) {
  Matrix lambda(2, 1, 1.0);
  // The sum is 0.2 - 0.4 = -0.2, so the variance is -0.05 and has no real square root to
  // standardise with. The second subject gets (1/4)(0.2 + 1.0) = 0.3, which scales to 1.
  Vector e(2, 0.9);  // R(0) - E has a negative sum: Phi~(0) = (1/4)(2 (1 - 0.9) + 2 (-0.2)) < 0
  LaggedArray negative(1, 2, 2);
  set_lag_block(negative, 0, matrix_of({{1.0, -0.2}, {-0.2, 1.0}}));
  set_lag_block(negative, 1, matrix_of({{0.3, 0.3}, {0.3, 0.3}}));
  LaggedArray fine = negative;
  set_lag_block(fine, 0, matrix_of({{1.0, 0.5}, {0.5, 1.0}}));
  LaggedArray phi(1, 1, 1);
  phi(0, 1, 1) = 1.0;
  phi(1, 1, 1) = 0.5;
  std::ostringstream report, console;
  std::vector<LaggedArray> free(2, LaggedArray(1, 1, 1, 7.0));
  // A bad variance concerns one subject, so the call still returns 0 and goes on. The failing
  // subject comes first to show that the next one is still computed.
  ASSERT_EQ(report_time_series_fit(report, console, {negative, fine}, 1, 1, lambda, phi, e, &free), 0);
  EXPECT_EQ(free[0], LaggedArray(1, 1, 1, 7.0));  // left as it was
  EXPECT_NEAR(free[1](0, 1, 1), 1.0, 1e-15);
  const std::string text = report.str();
  EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
  const std::vector<std::string> lines = lines_of(text);
  const std::string note =
      "Note: A model-free lag-0 factor variance of this subject is not positive: its time series fit measures are "
      "not defined.";
  ASSERT_EQ(std::count(lines.begin(), lines.end(), note), 1) << text;
  const auto at = std::find(lines.begin(), lines.end(), note);
  // The note stands directly below the column headings, where the row of lag 0 would have been.
  EXPECT_EQ(*(at - 1), format_A("Lag", 5) + format_A(" ", 5) + format_A("SSR(Phi)", 15) + format_A("RMR(Phi)", 15));
}

}  // namespace
