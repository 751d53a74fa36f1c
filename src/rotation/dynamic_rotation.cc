// Oblique rotation of a whole dynamic solution.
#include "rotation/dynamic_rotation.h"

#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "rotation/carried_matrices.h"
#include "rotation/rotate_oblique.h"
#include "rotation/rotation_criteria.h"
#include "rotation/rotation_criterion_names.h"
#include "run/model_specification.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_helpers.h"

namespace {

inline constexpr double kSpecifiedTolerance = 1e-9;
inline constexpr double kNonzeroTargetSum = 1e-9;

IntMatrix target_mask(const Matrix& target) {
  IntMatrix mask(target.rows(), target.cols(), 0);
  for (int j = 1; j <= target.cols(); ++j)
    for (int i = 1; i <= target.rows(); ++i) mask(i, j) = is_specified_target(target(i, j)) ? 1 : 0;
  return mask;
}

IntMatrix3 target_mask(const Matrix3& target) {
  IntMatrix3 mask(target.dim1(), target.dim2(), target.dim3(), 0);
  for (int j = 1; j <= target.dim3(); ++j)
    for (int i = 1; i <= target.dim2(); ++i)
      for (int k = 1; k <= target.dim1(); ++k) mask(k, i, j) = is_specified_target(target(k, i, j)) ? 1 : 0;
  return mask;
}

// Sums of |target| over the specified cells of row j and of column j of every lag.
bool weight_target_fixes_sign(const Matrix3& target, int j) {
  // Zero targets add nothing, since a zero is met equally well with either sign. One specified
  // value such as 0.3 in the row or column of a single lag is enough to return true.
  double row_sum = 0.0;
  double column_sum = 0.0;
  for (int k = 1; k <= target.dim1(); ++k) {
    for (int c = 1; c <= target.dim3(); ++c)
      if (is_specified_target(target(k, j, c))) row_sum += std::abs(target(k, j, c));
    for (int r = 1; r <= target.dim2(); ++r)
      if (is_specified_target(target(k, r, j))) column_sum += std::abs(target(k, r, j));
  }
  return row_sum > kNonzeroTargetSum || column_sum > kNonzeroTargetSum;
}

// F = sum of squared distances to the target over the specified cells, each block weighted 1.
double target_discrepancy(const Matrix& L, const Matrix& mtarget, const IntMatrix& mm, const DynamicSolution& s,
                          const Matrix3& Atarget, const IntMatrix3& MMA, const Matrix3& Btarget,
                          const IntMatrix3& MMB, const Vector& rot_weight) {
  // The mask decides which cells count, so the placeholder value of an unspecified cell never
  // enters the sum. A loading of 0.3 with target 0 adds 0.09.
  double loading_part = 0.0;
  for (int j = 1; j <= L.cols(); ++j)
    for (int i = 1; i <= L.rows(); ++i)
      if (mm(i, j) != 0) loading_part += (L(i, j) - mtarget(i, j)) * (L(i, j) - mtarget(i, j));
  const auto weight_part = [](const Matrix3& W, const Matrix3& target, const IntMatrix3& mask) {
    double sum = 0.0;
    for (int j = 1; j <= W.dim3(); ++j)
      for (int i = 1; i <= W.dim2(); ++i)
        for (int k = 1; k <= W.dim1(); ++k)
          if (mask(k, i, j) != 0) sum += (W(k, i, j) - target(k, i, j)) * (W(k, i, j) - target(k, i, j));
    return sum;
  };
  // The three weights belong to the loadings, the AR weights and the MA weights, in this order. A
  // block of order 0 is skipped, as its mask was never built.
  double F = rot_weight(1) * loading_part;
  if (s.A.dim1() > 0) F += rot_weight(2) * weight_part(s.A, Atarget, MMA);
  if (s.B.dim1() > 0) F += rot_weight(3) * weight_part(s.B, Btarget, MMB);
  return F;
}

void write_rows(std::ostream& report, const Matrix& X) {
  const std::string format = "(" + std::to_string(X.cols()) + "F8.2)";
  for (int i = 1; i <= X.rows(); ++i) {
    std::vector<FormatItem> row;
    for (int j = 1; j <= X.cols(); ++j) row.emplace_back(X(i, j));
    write_formatted(report, format, row, Overflow::fit);
  }
}

void write_weight_set(std::ostream& report, const char* heading, const Matrix3& W) {
  write_free(report, {std::string(heading)});
  const int m = W.dim2();
  for (int k = 1; k <= W.dim1(); ++k) {
    Matrix slice(m, m);
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) slice(i, j) = W(k, i, j);
    write_rows(report, slice);
  }
}

// The PRINT = 20 check: the input rebuilt into the rotated solution by the
// least-squares transformation between the two loading matrices.
void print_rotation_check(const DynamicSolution& input, const Matrix& rotated_loadings, std::ostream& report,
                          std::ostream& console) {
  // With L the input and R the rotated loadings, the transformation is (L'L)^-1 L'R, the
  // least-squares solution T of L T = R. If L'L cannot be inverted, the check ends without writing
  // to the report.
  const int m = input.loadings.cols();
  Matrix inverse(m, m, 0.0);
  if (invert_matrix_lu(transpose_multiply(input.loadings, input.loadings), inverse, console) != 0) return;
  const Matrix product = transpose_multiply(input.loadings, rotated_loadings);
  Matrix transformation(m, m, 0.0);
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += inverse(i, t) * product(t, j);
      transformation(i, j) = sum;
    }
  // The transformation is applied to a copy because the input is read-only; weights, psi and
  // lagged correlations are then printed from that copy.
  DynamicSolution check = input;
  if (apply_transformation(transformation, check, console) != 0) return;
  if (check.A.dim1() > 0) write_weight_set(report, "AR", check.A);
  if (check.B.dim1() > 0) write_weight_set(report, "MA", check.B);
  write_free(report, {std::string("Psi")});
  write_rows(report, check.psi);
  write_free(report, {std::string("phi3d")});
  for (int k = 0; k <= check.phi.max_lag(); ++k) {
    Matrix slice(m, m);
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) slice(i, j) = check.phi(k, i, j);
    write_rows(report, slice);
  }
}

}  // namespace

// Compares with a tolerance, so a placeholder that differs by rounding still counts as
// unspecified. A NaN also counts as unspecified, since the comparison is then false.
bool is_specified_target(double value) { return std::abs(value - kUnspecifiedTarget) >= kSpecifiedTolerance; }

// Flags each factor whose sign is settled by a nonzero target in the loadings or in the weights. A
// column with targets 0, 0 and 0.7 sums to 0.7 and gets 1; one with zeros alone gets 0 unless a
// weight target flags it. Empty weight arrays contribute nothing.
IntVector target_nonreflection_flags(const Matrix& mtarget, const Matrix3& Atarget, const Matrix3& Btarget) {
  const int m = mtarget.cols();
  IntVector nonreflection(m, 0);
  for (int j = 1; j <= m; ++j) {
    double loading_sum = 0.0;
    for (int i = 1; i <= mtarget.rows(); ++i)
      if (is_specified_target(mtarget(i, j))) loading_sum += std::abs(mtarget(i, j));
    if (loading_sum > kNonzeroTargetSum || weight_target_fixes_sign(Atarget, j) ||
        weight_target_fixes_sign(Btarget, j))
      nonreflection(j) = 1;
  }
  return nonreflection;
}

// Rotates the solution in place and replaces phi0 by the factor correlations after the rotation.
// The work here is preparation: masks, sign flags and pointers are gathered into the criterion and
// the carried matrices, and rotate_oblique changes everything together.
void dynamic_oblique_rotation(int printtype, int rot_criterion, double rotate_parameter, const Matrix& mtarget,
                              const Matrix3& Atarget, const Matrix3& Btarget, const Vector& RegWeight, Matrix& phi0,
                              DynamicSolution& solution, std::ostream& report, std::ostream& console) {
  const int m = solution.loadings.cols();
  const bool has_ar = solution.A.dim1() > 0;
  const bool has_ma = solution.B.dim1() > 0;
  assert(!has_ar || (Atarget.dim1() == solution.A.dim1() && Atarget.dim2() == m));
  assert(!has_ma || (Btarget.dim1() == solution.B.dim1() && Btarget.dim2() == m));

  Vector fcm(packed_size(m), 0.0);
  // Reads only the lower triangle of phi0, so the matrix is taken to be symmetric.
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= i; ++j) fcm(packed_index(i, j)) = phi0(i, j);
  // The criterion receives the addresses of these masks and of rot_weight, so they have to stay
  // alive until rotate_oblique returns.
  const IntMatrix mm = target_mask(mtarget);
  const IntMatrix3 MMA = has_ar ? target_mask(Atarget) : IntMatrix3();
  const IntMatrix3 MMB = has_ma ? target_mask(Btarget) : IntMatrix3();
  const Vector rot_weight(3, 1.0);
  // Criteria other than the target one get zero flags, whatever the target matrices contain.
  const IntVector nonreflection =
      rot_criterion == kTargetCriterion ? target_nonreflection_flags(mtarget, has_ar ? Atarget : Matrix3(),
                                                                has_ma ? Btarget : Matrix3())
                                   : IntVector(m, 0);

  const std::string name = rotation_criterion_name(rot_criterion);
  // An empty name marks a code without a criterion. It is caught before anything in the solution
  // has been changed.
  if (name.empty()) stop_on_invalid_criterion(console);
  std::ostream* trace = prints_detailed_sections(printtype) ? &report : nullptr;

  RotationCriterion criterion;
  criterion.name = name;
  criterion.parameter = rotate_parameter;
  criterion.T = &mtarget;
  criterion.M = &mm;
  // For an order of 0 the pointers are left unset, and the same test keeps the carried weights
  // null below.
  if (has_ar) {
    criterion.Atarget = &Atarget;
    criterion.Amask = &MMA;
  }
  if (has_ma) {
    criterion.Btarget = &Btarget;
    criterion.Bmask = &MMB;
  }
  criterion.target_weights = &rot_weight;
  criterion.block_weights = &RegWeight;
  CarriedMatrices carried;
  // Loadings, weights, psi and lagged correlations describe the same factors, so all are handed
  // over to be transformed together. Leaving one out would keep it in the old factor basis.
  carried.Phi = &fcm;
  carried.A = has_ar ? &solution.A : nullptr;
  carried.B = has_ma ? &solution.B : nullptr;
  carried.Psi = &solution.psi;
  carried.phi_lags = &solution.phi;
  // The engine's value, cycle count and status say nothing the caller acts on.
  (void)rotate_oblique(solution.loadings, criterion, carried, &nonreflection, trace, console, report);

  // The rotation updated the packed copy only; phi0 still holds the old correlations up to this
  // point.
  unpack_vech_to_symmetric(fcm, m, phi0);
  if (rot_criterion == kTargetCriterion && printtype == kPrintLevelTrace) {
    // Evaluated after the rotation, so the value describes the rotated solution that the caller
    // receives.
    const double F =
        target_discrepancy(solution.loadings, mtarget, mm, solution, Atarget, MMA, Btarget, MMB, rot_weight);
    write_free(report, {std::string("the function value for target matrix is "), F});
  }
}

// Rotates a copy of the input, then reflects its factors by column_sign. The input stays as it
// was, which the check at the end relies on.
void rotate_dynamic_solution(int rot_criterion, int printtype, const DynamicSolution& input, const Matrix& mtarget,
                             double rotate_parameter, const Matrix3& Atarget, const Matrix3& Btarget,
                             const IntVector& column_sign, const Vector& RegWeight, DynamicSolution& rotated,
                             std::ostream& report, std::ostream& console) {
  rotated = input;
  // Serves as the start for the rotation and is dropped afterwards; the correlations the caller
  // gets are those in rotated.phi.
  Matrix phi0 = lag_zero_matrix(input.phi);
  dynamic_oblique_rotation(printtype, rot_criterion, rotate_parameter, mtarget, Atarget, Btarget, RegWeight, phi0,
                           rotated, report, console);
  // Saved before the reflection changes signs, so the check rebuilds the solution as the rotation
  // left it and not the reflected one.
  const Matrix rotated_loadings = rotated.loadings;
  reflect_to_reference_variables(column_sign, rotated);
  if (printtype == kPrintLevelTrace) print_rotation_check(input, rotated_loadings, report, console);
}
