/*
 * Checks the text that print_solution writes, the two condition flags it returns and the matrix it
 * fills through its last argument. Each test starts from a Solution, changes the few fields it is
 * about, and chooses what to hand over with to_print or a hand-built SolutionToPrint. The print
 * helper then runs the call and gathers text, flags and matrix in one Printout; the one-factor
 * test calls print_solution itself. Expected output is looked up as whole lines with has_line, or
 * as phrases with find where a section has to be absent. One test compares a full printout with a
 * stored file, so a deliberate change of layout means updating that file too.
 */
#include "analysis/solution_printout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/matrix_builders.h"
#include "support/name_lists.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"

namespace {

// Three variables, two factors, ARMA(1,1), lags 0..1 fitted.
struct Solution {
  ModelSpecification spec;
  Matrix loadings = matrix_of({{0.8, 0.0}, {0.6, 0.2}, {0.0, 0.7}});
  Matrix Psi = matrix_of({{0.64, 0.12}, {0.12, 0.36}});
  Matrix3 A{1, 2, 2, 0.0};
  Matrix3 B{1, 2, 2, 0.0};
  // A LaggedArray counts from lag 0, so a first extent of 2 gives the three blocks 0, 1 and 2,
  // while the 1 of the Matrix3 fields above gives the single block of lag 1.
  LaggedArray Phi{2, 2, 2, 0.0};
  Vector DPsi{2, 0.5};

  Solution() {
    spec.mv = 3;
    spec.nf = 2;
    spec.nar = 1;
    spec.nma = 1;
    spec.NDECIMAL = 3;
    spec.rot_criterion = 10;
    spec.mnames = padded_name_list({"CALM", "CONTENT", "ALERT"});
    spec.fnames = padded_name_list({"MOOD", "ENERGY"});
    // kUnspecifiedTarget marks a cell that has no target. With every cell marked, a test brings in
    // a comparison by overwriting just the cells it needs.
    spec.mtarget = Matrix(3, 2, kUnspecifiedTarget);
    spec.Atarget = Matrix3(1, 2, 2, kUnspecifiedTarget);
    spec.Btarget = Matrix3(1, 2, 2, kUnspecifiedTarget);
    spec.column_sign = IntVector(2, 0);
    spec.RegWeight = Vector(3, 1.0);
    spec.dthetaval = Vector(2, 0.25);
    set_lag_block(A, 1, matrix_of({{0.5, 0.1}, {0.0, 0.4}}));
    set_lag_block(B, 1, matrix_of({{0.3, 0.0}, {0.0, 0.2}}));
    set_lag_block(Phi, 0, matrix_of({{1.0, 0.3}, {0.3, 1.0}}));
    set_lag_block(Phi, 1, matrix_of({{0.55, 0.2}, {0.1, 0.45}}));
    set_lag_block(Phi, 2, matrix_of({{0.3, 0.1}, {0.05, 0.2}}));
  }
  // The result points at A, B, Phi and perhaps DPsi of this object, so the Solution must outlive
  // it. Pivots are handed over only on request, and the pointer and the flag always change
  // together.
  SolutionToPrint to_print(bool with_pivots = false) const {
    return {loadings, Psi, &A, &B, &Phi, with_pivots ? &DPsi : nullptr, with_pivots};
  }
};

struct Printout {
  std::string text;
  SolutionConditions conditions;
  Matrix BootTheta11;
};

Printout print(const Solution& s, const SolutionToPrint& what, int mode, int compare_targets,
               int ma_start_status = 0) {
  Printout p;
  // The fill of -1 is a marker: a matrix that still equals it after the call was not written to,
  // which the starting-values test relies on.
  p.BootTheta11 = Matrix(2, 2, -1.0);
  std::ostringstream out;
  p.conditions = print_solution(out, s.spec, 1, ma_start_status, what, mode, compare_targets, p.BootTheta11);
  p.text = out.str();
  return p;
}

// Compares whole lines, so a wrong width, a missing blank or trailing text fails. The find calls
// in the tests are looser and accept a phrase anywhere in the text.
bool has_line(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = lines_of(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The golden printout was checked by eye against the layouts: heading boxes,
// the lag lines of 13 blanks, E12.4 condition lines, the record breaks
// between the sections, and the mode's sections.
TEST(PrintSolution, FullPrintoutMatchesItsGoldenFile) {
  const Solution s;
  const Printout p = print(s, s.to_print(true), kPrintFull, 0);
  EXPECT_EQ(lines_of(p.text), lines_of(read_text(fixture_path("analysis/report/solution_mode1.txt"))));
  EXPECT_EQ(p.conditions.not_stationary, 0);
  EXPECT_EQ(p.conditions.not_identified, 0);
  // The filled matrix is Phi(0) - Psi: 0.36 and 0.64 on the diagonal and 0.18 beside it. The
  // expectation repeats the subtractions instead of giving rounded results because the comparison
  // is exact.
  EXPECT_EQ(p.BootTheta11, matrix_of({{1.0 - 0.64, 0.3 - 0.12}, {0.3 - 0.12, 1.0 - 0.36}}));
}

// With a single lag the companion matrix is the weight block itself, and the finite blocks here
// are triangular, so the largest modulus is the largest diagonal entry: 0.5 for {{0.5, 0.1}, {0.0,
// 0.4}}. The limit is strict, so a modulus of exactly 1 sets the flag. A modulus that cannot be
// computed sets it as well, which means that a flag of 0 stands for a condition that was checked
// and holds.
TEST(PrintSolution, ConditionsThatFailOrCannotBeComputedSaySo) {
  struct Case {
    const char* what;
    Matrix A1, B1;
    const char* ar_line;
    const char* ma_line;
    int not_stationary, not_identified;
  };
  // The table below keeps c_str() pointers into these four strings, so they must be declared
  // before it and stay unchanged while it is in use.
  const std::string ar_ok = "Stationarity conditions are satisfied:" + format_E(0.5, 12, 4) + " < 1";
  const std::string ma_ok = "Identification conditions are satisfied:" + format_E(0.3, 12, 4) + " < 1";
  const std::string ar_unit = "Stationarity conditions are not satisfied:" + format_E(1.0, 12, 4) + " > 1";
  const std::string ma_big = "Identification conditions are not satisfied:" + format_E(1.5, 12, 4) + " > 1";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {"both hold", matrix_of({{0.5, 0.1}, {0.0, 0.4}}), matrix_of({{0.3, 0.0}, {0.0, 0.2}}), ar_ok.c_str(),
       ma_ok.c_str(), 0, 0},
      {"a modulus of exactly 1 fails", matrix_of({{1.0, 0.0}, {0.0, 0.5}}), matrix_of({{0.3, 0.0}, {0.0, 0.2}}),
       ar_unit.c_str(), ma_ok.c_str(), 1, 0},
      {"MA weights beyond the unit circle", matrix_of({{0.5, 0.1}, {0.0, 0.4}}), matrix_of({{1.5, 0.0}, {0.0, 0.2}}),
       ar_ok.c_str(), ma_big.c_str(), 0, 1},
      {"weights that are not finite cannot be checked", matrix_of({{nan, 0.0}, {0.0, 0.4}}),
       matrix_of({{0.3, 0.0}, {0.0, nan}}),
       "Note: Stationarity conditions could not be checked: the eigenvalues of the companion matrix were not found.",
       "Note: Identification conditions could not be checked: the eigenvalues of the companion matrix were not "
       "found.",
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Solution s;
    set_lag_block(s.A, 1, c.A1);
    set_lag_block(s.B, 1, c.B1);
    const Printout p = print(s, s.to_print(), kPrintCondensed, 0);
    EXPECT_TRUE(has_line(p.text, c.ar_line)) << p.text;
    EXPECT_TRUE(has_line(p.text, c.ma_line));
    EXPECT_EQ(p.conditions.not_stationary, c.not_stationary);
    EXPECT_EQ(p.conditions.not_identified, c.not_identified);
    // The failing text reads "are not satisfied" and does not contain this phrase, so the search
    // catches a success line printed beside a failure or a note.
    if (c.not_stationary) {
      EXPECT_EQ(p.text.find("Stationarity conditions are satisfied"), std::string::npos);
    }
  }
}

TEST(PrintSolution, TargetsThatSpecifyNoCellGetTheirNotesAndNoSummary) {
  const Solution s;
  // The last argument turns target comparison on while every target cell is still unspecified, so
  // loadings, AR and MA weights each get a note and nothing is left to summarise.
  const Printout p = print(s, s.to_print(), kPrintCondensed, 1);
  EXPECT_TRUE(has_line(p.text, "No target are specified for the factor matrix."));
  EXPECT_TRUE(has_line(p.text, "No target are specified for AR matrix at Lag    1"));
  EXPECT_TRUE(has_line(p.text, "No target are specified for MA matrix at Lag    1"));
  EXPECT_EQ(p.text.find("Target Rotation"), std::string::npos);
  // Without compare_targets the same ROT prints plain matrices.
  EXPECT_EQ(print(s, s.to_print(), kPrintCondensed, 0).text.find("No target"), std::string::npos);
}

TEST(PrintSolution, TargetSummaryCoversEverySpecifiedCell) {
  Solution s;
  s.spec.mtarget(1, 1) = 0.7;   // deviation 0.1
  s.spec.mtarget(3, 2) = 0.4;   // deviation 0.3
  s.spec.Btarget(1, 1, 2) = 0.5;  // B(1, 2) = 0: deviation 0.5, the effect of ENERGY on MOOD
  const Printout p = print(s, s.to_print(), kPrintCondensed, 1);
  // Each matrix reports its own largest deviation: 0.3 beats 0.1 among the loadings, and the MA
  // matrix has just the one of 0.5.
  EXPECT_TRUE(has_line(p.text, "Maximum Absolute Deviation:  ALERT    on ENERGY     =     0.3000"));
  EXPECT_TRUE(has_line(p.text, "No target are specified for AR matrix at Lag    1"));
  EXPECT_TRUE(has_line(p.text, "Maximum Absolute Deviation: Effect of ENERGY   -shock on MOOD       =     0.5000"));
  // The summary pools the cells of all matrices: SSD = 0.35 over three specified cells, so RMSD =
  // sqrt(0.35 / 3), about 0.342. The AR matrix has no target and adds neither squares nor cells.
  const double ssd = 0.01 + 0.09 + 0.25;
  EXPECT_TRUE(has_line(p.text, "     SSD:" + format_E(ssd, 20, 5)));
  EXPECT_TRUE(has_line(p.text, "    RMSD:" + format_E(std::sqrt(ssd / 3.0), 20, 5)));
}

TEST(PrintSolution, StartingValuesLeaveTheCovarianceAloneAndMayDoubtTheMaStart) {
  const Solution s;
  // No Phi and no pivots are handed over. The matrix must then keep its fill of -1, and the shock
  // covariance, which is Psi itself, is printed without its correlation form.
  const SolutionToPrint start{s.loadings, s.Psi, &s.A, &s.B};
  const Printout p = print(s, start, kPrintStartingValues, 0, -100);
  EXPECT_TRUE(has_line(p.text, "Note: Starting values for Moving Average Weights are doubtful."));
  EXPECT_EQ(p.BootTheta11, Matrix(2, 2, -1.0));
  EXPECT_EQ(p.text.find("Predicted-factor"), std::string::npos);
  EXPECT_EQ(p.text.find("Shock correlation"), std::string::npos);
  EXPECT_NE(p.text.find("Shock covariance matrix"), std::string::npos);
  // The same status in another mode prints no note.
  EXPECT_EQ(print(s, s.to_print(), kPrintFull, 0, -100).text.find("doubtful"), std::string::npos);
}

TEST(PrintSolution, IndefiniteToeplitzMatrixIsNotedExceptInTheCondensedMode) {
  Solution s;
  // In the direction (1, -1) Phi(0) has the eigenvalue 1 - 0.3 = 0.7, less than the 0.99 of lag 1.
  // Two adjacent time points already give 0.7 - 0.99 = -0.29, so the Toeplitz matrix is
  // indefinite.
  set_lag_block(s.Phi, 1, matrix_of({{0.99, 0.0}, {0.0, 0.99}}));
  set_lag_block(s.Phi, 2, matrix_of({{-0.99, 0.0}, {0.0, -0.99}}));
  const std::string note = "Note: The Toeplitz common factor autocorrelation matrix is not positive definite.";
  const Printout full = print(s, s.to_print(), kPrintFull, 0);
  EXPECT_TRUE(has_line(full.text, note));
  const Printout condensed = print(s, s.to_print(), kPrintCondensed, 0);
  EXPECT_FALSE(has_line(condensed.text, note));
  // The condensed mode drops the note and the lagged matrices from the text, but the matrix it
  // returns must not depend on the mode.
  EXPECT_EQ(condensed.BootTheta11, full.BootTheta11);
  EXPECT_NE(condensed.text.find("Common factor correlation matrix implied by the model"), std::string::npos);
  EXPECT_EQ(condensed.text.find("Common factor autocorrelation matrices implied"), std::string::npos);
}

TEST(PrintSolution, ArOnlyAndMaOnlySolutionsLeaveOutTheOtherSection) {
  Solution s;
  // The order in spec and the pointer change together: nma = 0 goes with a null B, and nar = 0
  // further down with a null A.
  s.spec.nma = 0;
  const Printout ar = print(s, {s.loadings, s.Psi, &s.A, nullptr, &s.Phi}, kPrintCondensed, 0);
  EXPECT_EQ(ar.text.find("Moving average"), std::string::npos);
  EXPECT_EQ(ar.text.find("Identification"), std::string::npos);
  s.spec.nma = 1;
  s.spec.nar = 0;
  const Printout ma = print(s, {s.loadings, s.Psi, nullptr, &s.B, &s.Phi}, kPrintCondensed, 0);
  EXPECT_EQ(ma.text.find("Autoregressive"), std::string::npos);
  // The MA heading follows the loadings' three empty lines directly.
  const std::vector<std::string> lines = lines_of(ma.text);
  const auto heading = std::find(lines.begin(), lines.end(), " | Moving average weights |");
  ASSERT_NE(heading, lines.end());
  // Counting back from the heading, 1 is the top of its box, 2 to 4 are the empty lines, and 5 is
  // the last line of the loadings. A fourth empty line would show up here.
  EXPECT_NE(*(heading - 5), "");
  EXPECT_EQ(*(heading - 4), "");
}

TEST(PrintSolution, LagTenDoesNotFitItsOneColumnField) {
  Solution s;
  s.spec.nar = 10;
  // Ten lag blocks are needed to match nar = 10. Those after lag 1 stay zero, so the largest
  // modulus remains 0.5.
  Matrix3 A(10, 2, 2, 0.0);
  set_lag_block(A, 1, matrix_of({{0.5, 0.0}, {0.0, 0.5}}));
  const Printout p = print(s, {s.loadings, s.Psi, &A, &s.B, &s.Phi}, kPrintCondensed, 0);
  EXPECT_TRUE(has_line(p.text, "             Lag 9"));
  // Fortran output fills a field that is too narrow with asterisks, so the two digits of lag 10
  // become a single one.
  EXPECT_TRUE(has_line(p.text, "             Lag *"));
}

TEST(PrintSolution, EparsimaxWeightsTenToALine) {
  Solution s;
  s.spec.rot_criterion = 11;
  s.spec.RegWeight = Vector(12, 0.5);
  const std::vector<std::string> lines = lines_of(print(s, s.to_print(), kPrintCondensed, 1).text);
  const std::string text = "Specified Rotation Weights = ";
  // rfind with position 0 can match only at the start of the line, so this finds the first line
  // that begins with the label.
  const auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
  ASSERT_NE(first, lines.end());
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "    0.50";
  EXPECT_EQ(*first, text + ten);
  EXPECT_EQ(*(first + 1), "");
  EXPECT_EQ(*(first + 2), "");
  // Twelve weights split into ten and two. The full line is followed by two empty lines, and the
  // label is repeated before the rest.
  EXPECT_EQ(*(first + 3), text + "    0.50    0.50");
}

TEST(PrintSolution, OneFactorShockCorrelationIsOne) {
  Solution s;
  s.spec.nf = 1;
  s.spec.nma = 0;
  s.spec.fnames = padded_name_list({"F1"});
  const Matrix loadings = matrix_of({{0.8}, {0.6}, {0.7}});
  const Matrix Psi = matrix_of({{0.75}});
  Matrix3 A(1, 1, 1, 0.5);
  LaggedArray Phi(1, 1, 1, 1.0);
  // The numbers fit together: with A = 0.5 and Phi(1) = 0.5, Phi(0) = 0.5 * 0.5 + 0.75 = 1. The
  // returned matrix is 1 - 0.75 = 0.25, and the shock correlation is 0.75 / 0.75 = 1.
  Phi(1, 1, 1) = 0.5;
  Matrix theta(1, 1, 0.0);
  std::ostringstream out;
  (void)print_solution(out, s.spec, 1, 0, {loadings, Psi, &A, nullptr, &Phi}, kPrintCondensed, 0, theta);
  const std::vector<std::string> lines = lines_of(out.str());
  const auto heading = std::find(lines.begin(), lines.end(), " | Shock correlation matrix: uncorrelated between lags |");
  ASSERT_NE(heading, lines.end());
  // The search starts at the heading because rows of earlier sections can carry the same factor
  // name.
  const auto row = std::find_if(heading, lines.end(), [](const std::string& l) { return l.find("F1") == 1; });
  ASSERT_NE(row, lines.end());
  EXPECT_EQ(numbers_after(*row, 11), std::vector<double>{1.0});
  EXPECT_NEAR(theta(1, 1), 0.25, 1e-15);
}

// A shock variance on its bound of 0 has no correlations: its cells show 0
// with a note, never NaN; the other shock keeps its unit diagonal.
TEST(PrintSolution, AShockWithoutVarianceShowsZeroCorrelationsWithANote) {
  // Zero would divide by zero and a tiny negative value would put a negative number under the
  // square root, so both have to be caught before scaling.
  for (const double variance : {0.0, -1e-12}) {
    SCOPED_TRACE(variance);
    Solution s;
    s.Psi = matrix_of({{variance, 0.0}, {0.0, 0.36}});
    const Printout p = print(s, s.to_print(), kPrintFull, 0);
    EXPECT_EQ(p.text.find("NaN"), std::string::npos) << p.text;
    EXPECT_TRUE(has_line(p.text, "Note:   1 shock(s) have no positive variance; their correlations are shown as 0."));
    const std::vector<std::string> lines = lines_of(p.text);
    const auto heading = std::find(lines.begin(), lines.end(), " | Shock correlation matrix: uncorrelated between lags |");
    ASSERT_NE(heading, lines.end());
    // A missing MOOD row leaves this at lines.end(), and the next search then returns lines.end()
    // too, so the one assertion on energy covers both rows.
    const auto mood = std::find_if(heading, lines.end(), [](const std::string& l) { return l.find("MOOD") == 1; });
    const auto energy = std::find_if(mood, lines.end(), [](const std::string& l) { return l.find("ENERGY") == 1; });
    ASSERT_NE(energy, lines.end());
    EXPECT_EQ(numbers_after(*mood, 11), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(numbers_after(*energy, 11), (std::vector<double>{0.0, 1.0}));
  }
  const Solution positive;
  EXPECT_EQ(print(positive, positive.to_print(), kPrintFull, 0).text.find("no positive variance"), std::string::npos);
}

}  // namespace
