/*
 * Checks the rotation criteria, the numbers a factor rotation minimises, against hand-worked
 * values, limiting cases and GPArotation. Many tests fill a RotationCriterion and go through
 * rotation_criterion_value, which picks the criterion by name; others call the criterion functions
 * directly. Matrices are indexed from 1, and the loadings can be joined by AR and MA weight sets,
 * passed as pointers that are null when a set is absent. Notes from a criterion go to a report
 * stream, which some tests read to see that ordinary input leaves it empty.
 */
#include "rotation/rotation_criteria.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gparotation_reference.h"
#include "support/matrix_builders.h"
#include "util/matrix_algebra.h"

namespace {

// Stacks lag matrices into one set, the first becoming lag 1. The list must not be empty, since
// the block size comes from its first matrix, and each block must be square and of that size.
Matrix3 set_of(const std::vector<Matrix>& lags) {
  const int m = lags.front().rows();
  Matrix3 S(static_cast<int>(lags.size()), m, m);
  for (int k = 1; k <= S.dim1(); ++k) set_lag_block(S, k, lags[static_cast<std::size_t>(k - 1)]);
  return S;
}

// Scores the loadings alone: both weight sets are null and the target fields stay unset, so TARGET
// needs the longer set-up used elsewhere.
double value_of(const std::string& name, const Matrix& L, double parameter = 0.0) {
  RotationCriterion c;
  c.name = name;
  c.parameter = parameter;
  std::ostringstream report;
  return rotation_criterion_value(c, L, nullptr, nullptr, report);
}

// The worked example: L = ((1, 0), (0, 1), (1, 1)), Row 6, Col 8, Q 4.
const Matrix kWorked = matrix_by_rows(3, 2, {1, 0, 0, 1, 1, 1});
const Matrix kA1 = matrix_by_rows(2, 2, {0.5, 0.2, 0.1, 0.4});

}  // namespace

TEST(RotationCriteria, WorkedValuesOfTheLoadingCriteria) {
  struct Case {
    const char* name;
    double parameter;
    double expected;
  };
  // With Row - Q = 2 and Col - Q = 4, the Crawford-Ferguson value is (1 - kappa) * 2 + kappa * 4:
  // kappa 0 gives 2, kappa 1 gives 4, and 1/p = 1/3 gives 8/3. CRAWFER takes kappa from the
  // parameter and yields 0 outside [0, 1] or for NaN. GEOMIN adds sqrt(1.01 * 0.01) twice and 1.01
  // once. Trailing blanks in a name are ignored, while lower case, a leading blank or an
  // underscore makes it unknown.
  const Case cases[] = {
      {"CF-QUARTIMAX", 0.0, 2.0},         {"CF-FACPARSIM", 0.0, 4.0},
      {"CF-VARIMAX", 0.0, 8.0 / 3.0},     {"CRAWFER", 0.0, 2.0},
      {"CRAWFER", 1.0, 4.0},              {"CRAWFER", 1.5, 0.0},
      {"CRAWFER", -0.1, 0.0},             {"CRAWFER", std::nan(""), 0.0},
      {"MINENT1", 0.0, 2.0},              {"INFOMAX", 0.0, std::log(2.0) / 2.0},
      {"GEOMIN", 0.01, 1.2109975},        {"TARGET      ", 0.0, 0.0},
      {"target", 0.0, kUnknownCriterion}, {"CF-VARIMAX ", 0.0, 8.0 / 3.0},
      {" CF-VARIMAX", 0.0, kUnknownCriterion}, {"CF_VARIMAX", 0.0, kUnknownCriterion},
  };
  const Matrix T(3, 2, 0.5);
  const IntMatrix no_cell(3, 2, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.parameter));
    RotationCriterion criterion;
    criterion.name = c.name;
    criterion.parameter = c.parameter;
    // Set for every case so that the TARGET entry has its target; with no cell marked, its value
    // is 0.
    criterion.T = &T;
    criterion.M = &no_cell;
    std::ostringstream report;
    EXPECT_NEAR(rotation_criterion_value(criterion, kWorked, nullptr, nullptr, report), c.expected, 5e-8);
  }
}

TEST(RotationCriteria, WorkedValuesOfTheDynamicCriteria) {
  const Matrix3 A = set_of({kA1});
  const Vector weights(2, 1.0);
  std::ostringstream report;
  EXPECT_NEAR(mparsimax_criterion(weights, kWorked, &A, nullptr), 0.6769167 / 0.75, 1e-7);
  EXPECT_NEAR(mparsimax_criterion(weights, kWorked, &A, nullptr), 0.9025556, 1e-7);
  // 0.5125 is 0.04/0.25 + 0.04/0.16 + 0.01/0.25 + 0.01/0.16, each squared off-diagonal weight over
  // each squared diagonal one.
  EXPECT_NEAR(weight_matrix_complexity(kA1, report), 0.5125, 1e-15);
  // 8/3 is the CF-PARSIMAX part, whose kappa (m - 1) / (p + m - 2) is 1/3 here.
  EXPECT_NEAR(eparsimax_criterion(weights, kWorked, &A, nullptr, report), 8.0 / 3.0 + 0.5125, 1e-14);
  EXPECT_NEAR(weight_matrix_complexity(matrix_by_rows(3, 3, {1, 0.5, 0.5, 0, 1, 0, 0, 0, 2}), report), 0.0625, 1e-15);
  EXPECT_EQ(report.str(), "");

  // Through the dispatcher, with the MA set taking the next weight.
  RotationCriterion criterion;
  criterion.name = "EPARSIMAX";
  // One weight each for the loadings, the AR lag and the MA lag; the same matrix serves as both
  // sets, hence 2 * 0.5125.
  const Vector three(3, 1.0);
  criterion.block_weights = &three;
  EXPECT_NEAR(rotation_criterion_value(criterion, kWorked, &A, &A, report), 8.0 / 3.0 + 2 * 0.5125, 1e-14);
  criterion.name = "MPARSIMAX";
  EXPECT_NEAR(rotation_criterion_value(criterion, kWorked, nullptr, &A, report), 0.9025556, 1e-7);
  // Criteria of the loadings alone ignore the sets.
  criterion.name = "CF-QUARTIMAX";
  EXPECT_EQ(rotation_criterion_value(criterion, kWorked, &A, &A, report), 2.0);
}

TEST(RotationCriteria, BlockWeightsWeighTheBlocks) {
  // MPARSIMAX is a weighted mean: scaling every weight leaves it unchanged,
  // and a zero weight drops its block. EPARSIMAX is a weighted sum.
  const Matrix3 A = set_of({kA1, matrix_by_rows(2, 2, {0.3, -0.2, 0.25, 0.1})});
  // Entry 1 weighs the loadings, entries 2 and 3 the two lags.
  const Vector w = [] { Vector v(3); v(1) = 1.0; v(2) = 2.0; v(3) = 0.5; return v; }();
  Vector w10(3);
  for (int i = 1; i <= 3; ++i) w10(i) = 10.0 * w(i);
  EXPECT_NEAR(mparsimax_criterion(w10, kWorked, &A, nullptr), mparsimax_criterion(w, kWorked, &A, nullptr), 1e-14);
  // Both lag weights stay 0, so only the loadings count; the divisor 1.5 is the sum of the factors
  // 1.0 and 0.5.
  const Vector loadings_only = [] { Vector v(3); v(1) = 1.0; return v; }();
  EXPECT_NEAR(mparsimax_criterion(loadings_only, kWorked, &A, nullptr),
              row_column_complexity(kWorked, 1.0, 0.5) / 1.5, 1e-14);
  std::ostringstream report;
  EXPECT_NEAR(eparsimax_criterion(w10, kWorked, &A, nullptr, report),
              10.0 * eparsimax_criterion(w, kWorked, &A, nullptr, report), 1e-12);
}

TEST(RotationCriteria, EdgeCasesOfTheCriteria) {
  // kappa = m / (2p) = 3/2 > 1 for one variable and three factors.
  EXPECT_EQ(value_of("CF-EQUAMAX", matrix_by_rows(1, 3, {0.5, 0.4, 0.3})), 0.0);
  // One non-zero loading per row: no row complexity.
  const Matrix simple = matrix_by_rows(4, 2, {0.7, 0, 0, -0.6, 0.5, 0, 0, 0.8});
  EXPECT_EQ(value_of("CF-QUARTIMAX", simple), 0.0);
  // All squared loadings in one column: entropy of the column shares 0.
  EXPECT_EQ(value_of("MINENT1", matrix_by_rows(3, 2, {0.7, 0, 0.5, 0, -0.4, 0})), 0.0);
  // Squared loadings that are products of row and column shares: ln m.
  {
    // Each list sums to 1, so row and column shares are independent and nothing lowers the value
    // below ln 3.
    const double r[] = {0.2, 0.3, 0.5}, c[] = {0.1, 0.6, 0.3};
    Matrix L(3, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) L(i, j) = std::sqrt(r[i - 1] * c[j - 1]);
    EXPECT_NEAR(value_of("INFOMAX", L), std::log(3.0), 1e-14);
  }
  // Each row holds a zero, so with nothing added to the squares each row's product is 0.
  EXPECT_EQ(value_of("GEOMIN", simple, 0.0), 0.0);
  EXPECT_EQ(geomin_criterion(Matrix(0, 2), 0.01), 0.0);
  // A diagonal weight matrix has no complexity.
  std::ostringstream report;
  EXPECT_EQ(weight_matrix_complexity(matrix_by_rows(2, 2, {0.4, 0, 0, 0.7}), report), 0.0);
  EXPECT_EQ(weight_matrix_complexity(matrix_by_rows(3, 3, {0.4, 0, 0, 0, 0.7, 0, 0, 0, -0.2}), report), 0.0);
  EXPECT_EQ(report.str(), "");
  // Zero takes the limit of x ln x, and a negative argument also gives 0 instead of NaN.
  EXPECT_EQ(x_log_x(0.0), 0.0);
  EXPECT_EQ(x_log_x(1.0), 0.0);
  EXPECT_EQ(x_log_x(-2.0), 0.0);
}

TEST(RotationCriteria, OneFactorWeightMatrixIsNotedAndContributesNothing) {
  // The report gets one note per lag matrix, hence two identical lines for the two lags.
  std::ostringstream report;
  const Matrix3 A = set_of({matrix_by_rows(1, 1, {0.5}), matrix_by_rows(1, 1, {0.2})});
  const Vector weights(3, 1.0);
  const Matrix L = matrix_by_rows(3, 1, {0.7, 0.6, 0.5});
  const double value = eparsimax_criterion(weights, L, &A, nullptr, report);
  EXPECT_EQ(value, 0.0);  // CF-PARSIMAX of one factor is 0 too
  EXPECT_EQ(report.str(),
            " Factor rotation is undefined for one-factor models.\n"
            " Factor rotation is undefined for one-factor models.\n");
}

TEST(RotationCriteria, TargetWeighsItsBlocks) {
  const Matrix L = matrix_by_rows(2, 2, {0.9, 0.1, 0.2, 0.8});
  const Matrix T = matrix_by_rows(2, 2, {1.0, 0.0, 9.0, 1.0});
  // 9.0 marks a free cell: target_mask leaves L(2, 1) out, so its distance from 9 does not enter
  // S_L.
  const IntMatrix M = target_mask(T);
  const Matrix3 A = set_of({matrix_by_rows(2, 2, {0.5, 0.3, 0.0, 0.4})});
  const Matrix3 At = set_of({matrix_by_rows(2, 2, {0.5, 0.0, 9.0, 9.0})});
  IntMatrix3 Am(1, 2, 2, 0);
  Am(1, 1, 1) = Am(1, 1, 2) = 1;
  const Matrix3 B = set_of({matrix_by_rows(2, 2, {0.1, 0.0, 0.0, 0.2})});
  const Matrix3 Bt = set_of({matrix_by_rows(2, 2, {0.0, 9.0, 9.0, 0.0})});
  IntMatrix3 Bm(1, 2, 2, 0);
  Bm(1, 1, 1) = Bm(1, 2, 2) = 1;
  Vector w(3);
  w(1) = 2.0;
  w(2) = 3.0;
  w(3) = 5.0;
  const double S_L = 0.01 + 0.01 + 0.04;  // (0.9-1)^2 + (0.1-0)^2 + (0.8-1)^2
  const double S_A = 0.09;                 // (0.3-0)^2
  const double S_B = 0.01 + 0.04;
  EXPECT_NEAR(target_criterion(L, T, M, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), S_L, 1e-15);
  EXPECT_NEAR(target_criterion(L, T, M, &A, &At, &Am, nullptr, nullptr, nullptr, &w), 2 * S_L + 3 * S_A, 1e-15);
  // The MA set keeps the third weight even when no AR set is given: 2 * 0.06 + 5 * 0.05 = 0.37.
  EXPECT_NEAR(target_criterion(L, T, M, nullptr, nullptr, nullptr, &B, &Bt, &Bm, &w), 2 * S_L + 5 * S_B, 1e-15);
  EXPECT_NEAR(target_criterion(L, T, M, &A, &At, &Am, &B, &Bt, &Bm, &w), 2 * S_L + 3 * S_A + 5 * S_B, 1e-15);
}

// Criterion values of the unrotated loadings against GPArotation's
// (vgQ.cf times 4, exp of vgQ.mccammon, vgQ.infomax, vgQ.geomin, vgQ.pst).
TEST(RotationCriteria, AgreeWithGPArotation) {
  const GPArotationReference ref = read_gparotation_reference();
  int compared = 0;
  for (const ReferenceValue& r : ref.values) {
    // Other kinds hold results of rotations, not scores of the loadings as given.
    if (r.kind != "value") continue;
    SCOPED_TRACE(r.matrix + " " + r.criterion + " " + std::to_string(r.parameter));
    const Matrix& T = ref.targets.at(r.matrix);
    const IntMatrix M = target_mask(T);
    RotationCriterion criterion;
    criterion.name = r.criterion;
    criterion.parameter = r.parameter;
    criterion.T = &T;
    criterion.M = &M;
    std::ostringstream report;
    const double value = rotation_criterion_value(criterion, ref.loadings.at(r.matrix), nullptr, nullptr, report);
    // The tolerance is relative for values above 1 in size and absolute below.
    EXPECT_NEAR(value, r.value, 1e-13 * std::max(1.0, std::abs(r.value)));
    ++compared;
  }
  // Without this count, reference data with missing rows would pass with little or nothing
  // compared.
  EXPECT_EQ(compared, 22);
}
