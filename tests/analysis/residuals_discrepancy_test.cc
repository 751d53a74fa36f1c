/*
 * Checks the residual and discrepancy section of the report against reference values for two
 * individuals measured on four variables. Most tests build a specification, send the observed and
 * implied lagged matrices through the report, and compare both the returned matrices and the
 * printed lines. Others call the summing step and the parameter count directly, with inputs small
 * enough to work out by hand. The summing step gives mean squares, while the report's own table
 * holds their square roots, so expected values are rooted in one place and not in the other.
 */
#include "analysis/residuals_discrepancy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/name_lists.h"
#include "support/text_lines.h"
#include "two_individuals_reference.h"
#include "util/fortran_format.h"

namespace {

// LagWeight holds the weight of lag k in element k + 1, so three elements are enough for lags 0 to
// 2. Fields not set here keep the defaults of ModelSpecification.
ModelSpecification four_variable_spec(int printtype, int NDECIMAL = 3) {
  ModelSpecification spec;
  spec.mv = 4;
  spec.nf = 2;
  spec.nar = 1;
  spec.fatype = 1;
  spec.printtype = printtype;
  spec.NDECIMAL = NDECIMAL;
  spec.mnames = padded_name_list({"V1", "V2", "V3", "V4"});
  spec.LagWeight = Vector(3, 1.0);
  return spec;
}

// tsse_vector has one row per lag, row k + 1 for lag k, and a last row for all lags together. Its
// columns are the lag weight, the sum of squares and the RMR.
struct Report {
  std::string text;
  LaggedArray resid_sigma;
  Matrix tsse_vector;
};

// Tsigma holds one lagged array per individual, and all of them are compared with the same implied
// matrices. The number of entries therefore decides whether the table for all individuals is
// printed.
Report run_report(const ModelSpecification& spec, int L, int npar, const std::vector<LaggedArray>& Tsigma) {
  std::ostringstream out;
  Report r;
  report_residuals_and_discrepancy(out, spec, {L, npar}, Tsigma, two_individuals::implied_sigma(), r.resid_sigma,
                                   r.tsse_vector);
  r.text = out.str();
  return r;
}

// The leading blank, the label and its padding fill 21 columns: "Overall" has 7 characters and
// gets 13 blanks. A label may have at most 20 characters, because the unsigned subtraction would
// wrap round for a longer one.
std::string total_line(const char* label, double ssr, double rmr) {
  return std::string(" ") + label + std::string(21 - 1 - std::string(label).size(), ' ') + format_F(ssr, 10, 3) +
         format_F(rmr, 10, 3);
}

TEST(ReportResidualsAndDiscrepancy, TwoIndividualsSumTheirSquaresAndTheirMeanSquares) {
  const Report r = run_report(four_variable_spec(1), 1, 0, two_individuals::Tsigma());
  // The reference counts individuals from 1 but Tsigma() is indexed from 0, so discrepancy(2)
  // belongs to Tsigma()[1].
  const two_individuals::Discrepancy one = two_individuals::discrepancy(1);
  const two_individuals::Discrepancy two = two_individuals::discrepancy(2);
  ASSERT_EQ(r.tsse_vector.rows(), 3);
  for (int k = 0; k <= 1; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r.tsse_vector(k + 1, 1), 1.0);
    EXPECT_NEAR(r.tsse_vector(k + 1, 2), one.ssr[k] + two.ssr[k], 1e-13);
    // The mean squares are added before the root is taken. Adding the two individuals' RMRs, or
    // averaging their mean squares, would give another number.
    EXPECT_NEAR(r.tsse_vector(k + 1, 3), std::sqrt(one.ms[k] + two.ms[k]), 1e-13);
  }
  EXPECT_NEAR(r.tsse_vector(3, 2), one.total + two.total, 1e-13);
  EXPECT_NEAR(r.tsse_vector(3, 3), std::sqrt(one.overall_ms + two.overall_ms), 1e-13);
  // The residuals left are the last individual's, observed minus implied.
  const LaggedArray implied = two_individuals::implied_sigma();
  const LaggedArray observed = two_individuals::Tsigma()[1];
  ASSERT_EQ(r.resid_sigma.max_lag(), 1);
  for (int k = 0; k <= 1; ++k)
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) EXPECT_EQ(r.resid_sigma(k, i, j), observed(k, i, j) - implied(k, i, j));

  const std::vector<std::string> lines = lines_of(r.text);
  // Whole lines are compared, so a shifted column or a trailing blank also fails the test.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has(total_line("Overall", one.total, std::sqrt(one.overall_ms))));
  EXPECT_TRUE(has(total_line("Overall", two.total, std::sqrt(two.overall_ms))));
  EXPECT_TRUE(has(total_line("Total", one.total + two.total, std::sqrt(one.overall_ms + two.overall_ms))));
  EXPECT_TRUE(has(" | Discrepancy function: Sum of squared residuals for all individuals |"));
  // PRINT 1: no residual matrices.
  EXPECT_EQ(r.text.find("residual matrices"), std::string::npos);
  EXPECT_EQ(r.text.find("Subject No."), std::string::npos);
  // TYPE 1, p = 4, m = 2, NAR = 1: 8 + 4 + 3 + 4 - 2 - 2.
  EXPECT_TRUE(has("Effective number of parameters           15"));
}

TEST(ReportResidualsAndDiscrepancy, IdenticalIndividualsDoubleTheSumAndScaleTheRmrByRootTwo) {
  const LaggedArray one = two_individuals::Tsigma()[0];
  const Report single = run_report(four_variable_spec(1), 1, 0, {one});
  const Report pair = run_report(four_variable_spec(1), 1, 0, {one, one});
  for (int row = 1; row <= 3; ++row) {
    EXPECT_NEAR(pair.tsse_vector(row, 2), 2.0 * single.tsse_vector(row, 2), 1e-15);
    // With mean square s for each copy the pair gives sqrt(s + s) = sqrt(2) * sqrt(s).
    EXPECT_NEAR(pair.tsse_vector(row, 3), std::sqrt(2.0) * single.tsse_vector(row, 3), 1e-15);
  }
  // One individual: no table for all individuals.
  EXPECT_EQ(single.text.find("for all individuals"), std::string::npos);
  EXPECT_EQ(single.text.find("Total"), std::string::npos);
}

// The residual matrices as printed equal observed minus implied to the
// printed decimals, and the largest absolute residual names its cell.
TEST(ReportResidualsAndDiscrepancy, PrintedResidualMatricesAreObservedMinusImplied) {
  const LaggedArray observed = two_individuals::Tsigma()[0];
  const LaggedArray implied = two_individuals::implied_sigma();
  const Report r = run_report(four_variable_spec(2, 3), 1, 0, {observed});
  const std::vector<std::string> lines = lines_of(r.text);
  for (int k = 0; k <= 1; ++k) {
    SCOPED_TRACE(k);
    // The lag number is parsed instead of matched as text, so the width of its field does not
    // matter.
    const auto at = std::find_if(lines.begin(), lines.end(), [k](const std::string& l) {
      return l.rfind(" lag ", 0) == 0 && numbers_after(l, 5) == std::vector<double>{static_cast<double>(k)};
    });
    ASSERT_NE(at, lines.end());
    // Starts below any absolute value, so that even a residual of 0 replaces it.
    double largest = -1.0;
    for (int i = 1; i <= 4; ++i) {
      const std::string& row = *(at + 1 + i);  // after the line of column names
      ASSERT_EQ(row.substr(0, 11), "   V" + std::to_string(i) + "      ");
      const std::vector<double> printed = numbers_after(row, 11);
      ASSERT_EQ(printed.size(), 4u);
      for (int j = 1; j <= 4; ++j) {
        const double residual = observed(k, i, j) - implied(k, i, j);
        // Printing three decimals moves a value by at most 0.0005; the small extra term allows for
        // floating-point error at an exact half.
        EXPECT_NEAR(printed[static_cast<std::size_t>(j - 1)], residual, 0.0005 + 1e-12);
        largest = std::max(largest, std::abs(residual));
      }
    }
    // The lag line is followed by the column names and four rows, at + 2 to at + 5, which puts the
    // maximum at + 6.
    const std::string& line = *(at + 6);
    EXPECT_EQ(line.substr(0, 28), "Maximum Absolute Residual:  ");
    EXPECT_EQ(line.substr(line.size() - 10), format_F(largest, 10, 4));
  }
  EXPECT_NE(r.text.find("\n Subject No.  1\n"), std::string::npos);
}

TEST(ReportResidualsAndDiscrepancy, LagZeroAloneDividesByTheOffDiagonalCells) {
  LaggedArray resid(0, 3, 3, 0.0);
  resid(0, 1, 1) = 0.3;  // a diagonal residual alone still counts
  resid(0, 2, 3) = 0.4;
  // The squares add up to 0.09 + 0.16 = 0.25, and the divisor is 3 * 3 - 3 = 6. Cell (3, 2) stays
  // 0, so counting one triangle twice would show up as a wrong sum. With lag 0 alone the overall
  // row repeats the row of lag 0.
  const Matrix sums = discrepancy_sums(resid, 0);
  ASSERT_EQ(sums.rows(), 2);
  EXPECT_NEAR(sums(1, 2), 0.25, 1e-15);
  EXPECT_NEAR(sums(1, 3), 0.25 / 6.0, 1e-15);
  EXPECT_NEAR(sums(2, 2), 0.25, 1e-15);
  EXPECT_NEAR(sums(2, 3), 0.25 / 6.0, 1e-15);
}

// One variable: lag 0 has no off-diagonal cell (p^2 - p = 0), and with L = 0
// neither has the whole; those mean squares are left out as 0, never NaN.
TEST(ReportResidualsAndDiscrepancy, OneVariableLeavesOutTheMeanSquaresWithoutCells) {
  struct Case {
    const char* what;
    int L;
    double overall_ms;
    const char* note;
  };
  // Lag 0 adds its 0.09 to the overall sum but no cell to the divisor. With lag 1 the divisor is
  // that lag's single cell, giving 0.13; without it there is nothing to divide by.
  const Case cases[] = {
      {"lags 0 and 1", 1, (0.09 + 0.04) / 1.0,
       "Note: With one manifest variable lag 0 has no off-diagonal residual: its RMR(P) is not defined and shown as "
       "0."},
      {"lag 0 alone", 0, 0.0,
       "Note: With one manifest variable lag 0 has no off-diagonal residual: its RMR(P) and the overall RMR(P) are "
       "not defined and shown as 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaggedArray resid(c.L, 1, 1, 0.0);
    resid(0, 1, 1) = 0.3;
    if (c.L == 1) resid(1, 1, 1) = 0.2;
    const Matrix sums = discrepancy_sums(resid, c.L);
    EXPECT_NEAR(sums(1, 2), 0.09, 1e-15);
    EXPECT_EQ(sums(1, 3), 0.0);
    if (c.L == 1) {
      EXPECT_NEAR(sums(2, 3), 0.04, 1e-15);
    }
    EXPECT_NEAR(sums(c.L + 2, 3), c.overall_ms, 1e-15);

    ModelSpecification spec;
    spec.mv = 1;
    spec.nf = 1;
    spec.nar = 1;
    spec.fatype = 2;
    spec.printtype = 2;
    spec.NDECIMAL = 3;
    spec.mnames = name_list({"X1"});
    spec.LagWeight = Vector(c.L + 1, 1.0);
    // Observed and implied differ only at lag 0, by 1.0 - 0.7 = 0.3. Passing the same individual
    // twice makes the report print the table for all individuals too.
    LaggedArray observed(c.L, 1, 1, 1.0);
    LaggedArray implied = observed;
    implied(0, 1, 1) = 0.7;
    std::ostringstream out;
    LaggedArray resid_sigma;
    Matrix tsse_vector;
    report_residuals_and_discrepancy(out, spec, {c.L, 3}, {observed, observed}, implied, resid_sigma, tsse_vector);
    const std::string text = out.str();
    EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
    // Once under each individual's table and once under the table of both.
    int notes = 0;
    for (const std::string& line : lines_of(text)) notes += line == c.note ? 1 : 0;
    EXPECT_EQ(notes, 3) << text;
    // A nonzero sum divided by zero cells would be infinite rather than NaN, which the text search
    // above would not find.
    for (int row = 1; row <= c.L + 2; ++row) EXPECT_TRUE(std::isfinite(tsse_vector(row, 3)));
  }
}

TEST(ReportResidualsAndDiscrepancy, ZeroLagWeightsAreShownButEveryLagCounts) {
  ModelSpecification spec = four_variable_spec(1);
  // Element 2 is the weight of lag 1. The printed row must show this 0 while its sum of squares
  // and RMR stay those of the unweighted residuals.
  spec.LagWeight(2) = 0.0;
  const Report r = run_report(spec, 1, 0, {two_individuals::Tsigma()[0]});
  const two_individuals::Discrepancy one = two_individuals::discrepancy(1);
  const std::vector<std::string> lines = lines_of(r.text);
  const auto lag1 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("    Lag 1", 0) == 0; });
  ASSERT_NE(lag1, lines.end());
  // The label "    Lag 1" takes 9 characters; reading from there keeps its digit out of the
  // values.
  const std::vector<double> row = numbers_after(*lag1, 9);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0], 0.0);
  EXPECT_NEAR(row[1], one.ssr[1], 0.0005);
  EXPECT_NEAR(row[2], std::sqrt(one.ms[1]), 0.0005);
}

TEST(EffectiveNumberOfParameters, WorkedCases) {
  struct Case {
    const char* what;
    int type, p, m, nar, nma, npar;
    std::optional<int> expected;
  };
  // The exploratory counts come from the sizes: 12 + 6 + 3 + 4 - 2 - 2 = 21, and for one factor 5
  // + 5 + 1 + 1 + 1 - 1 = 12. The confirmatory ones fit npar - rm(rm + 1)/2 - m: 30 - 3 - 2 = 25
  // for rm = 2, and 30 - 10 - 2 = 18 for rm = 4.
  const std::vector<Case> cases{
      {"exploratory AR(1)", 1, 6, 2, 1, 0, 0, 21},
      {"confirmatory, 30 free, r = 1", 2, 6, 2, 1, 0, 30, 25},
      {"confirmatory ARMA(1,2): r = 2, rm = 4", 2, 6, 2, 1, 2, 30, 18},
      {"exploratory one factor ARMA(1,1)", 1, 5, 1, 1, 1, 0, 12},
      {"another TYPE", 3, 6, 2, 1, 0, 30, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both sides are optionals, so the case without a count passes only when the function returns
    // no value; a returned 0 would fail.
    EXPECT_EQ(effective_number_of_parameters(c.type, c.p, c.m, c.nar, c.nma, c.npar), c.expected);
  }
}

}  // namespace
