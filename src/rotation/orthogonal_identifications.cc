// Orthogonal identifications of a dynamic solution.
#include "rotation/orthogonal_identifications.h"

#include <cmath>
#include <ostream>
#include <string>

#include "rotation/dynamic_rotation.h"
#include "rotation/rotate_orthogonal.h"
#include "rotation/rotation_criteria.h"
#include "rotation/rotation_criterion_names.h"
#include "run/model_specification.h"
#include "util/condition_codes.h"
#include "util/jacobi_eigen.h"
#include "util/matrix_algebra.h"
#include "util/matrix_helpers.h"

namespace {

// S = U diag(values) U' by Jacobi rotations on a copy of S. False when an
// eigenvalue is not positive: no square root or reciprocal of it exists.
bool positive_eigen(const Matrix& S, Vector& values, Matrix& vectors, std::ostream& console) {
  Matrix temp = S;
  int rotations = 0;
  jacobi_eigen(temp, S.rows(), values, vectors, rotations, console);
  for (double value : values)
    if (!(value > 0.0) || !std::isfinite(value)) return false;
  return true;
}

// Column j of X := column j times f(j).
void scale_columns(Matrix& X, const Vector& f) {
  for (int j = 1; j <= X.cols(); ++j)
    for (int i = 1; i <= X.rows(); ++i) X(i, j) *= f(j);
}

Vector square_roots(const Vector& values) {
  Vector roots(values.size());
  for (int j = 1; j <= values.size(); ++j) roots(j) = std::sqrt(values(j));
  return roots;
}

// The orthogonal rotation of load_rot in place, as both rotating
// identifications ask for it; the engine's result variables are not used.
void rotate_loadings(const std::string& name, int printtype, const Matrix& mtarget, double rotate_parameter,
                     Matrix& load_rot, std::ostream& report, std::ostream& console) {
  IntMatrix mm(mtarget.rows(), mtarget.cols(), 0);
  for (int j = 1; j <= mtarget.cols(); ++j)
    for (int i = 1; i <= mtarget.rows(); ++i) mm(i, j) = is_specified_target(mtarget(i, j)) ? 1 : 0;
  RotationCriterion criterion;
  criterion.name = name;
  criterion.parameter = rotate_parameter;
  criterion.T = &mtarget;
  criterion.M = &mm;
  std::ostream* trace = prints_detailed_sections(printtype) ? &report : nullptr;
  (void)rotate_orthogonal(load_rot, criterion, trace, console, report);
}

// Tran := (X' X)^-1 X' Y, the least-squares transformation carrying X into Y.
int least_squares_transformation(const Matrix& X, const Matrix& Y, Matrix& Tran) {
  const int m = X.cols();
  return solve_linear_system_multi_rhs(m, m, transpose_multiply(X, X), Tran, transpose_multiply(X, Y));
}

int keep_input(const DynamicSolution& input, DynamicSolution& output) {
  output = input;
  return kSingular;
}

// output := input transformed by Tran, then the sign step.
int transform_and_reflect(const Matrix& Tran, const DynamicSolution& input, const IntVector& column_sign,
                          DynamicSolution& output, std::ostream& console) {
  output = input;
  const int status = apply_transformation(Tran, output, console);
  if (status != 0) return status;
  reflect_to_reference_variables(column_sign, output);
  return 0;
}

}  // namespace

int rotate_uncorrelated_shocks(int rot_criterion, int printtype, const DynamicSolution& input, const Matrix& mtarget,
                               double rotate_parameter, const IntVector& column_sign, DynamicSolution& output,
                               std::ostream& report, std::ostream& console) {
  const std::string name = orthogonal_criterion_name(rot_criterion);
  if (name.empty()) stop_on_invalid_criterion(console);
  Vector U_val;
  Matrix U_vec;
  if (!positive_eigen(input.psi, U_val, U_vec, console)) return keep_input(input, output);
  // W = U D^1/2, so that W W' = Psi.
  scale_columns(U_vec, square_roots(U_val));
  const Matrix& W = U_vec;
  Matrix load_rot = multiply(input.loadings, W);
  const Matrix load_temp = load_rot;
  rotate_loadings(name, printtype, mtarget, rotate_parameter, load_rot, report, console);
  // The rotation made, with any reordering and reflection of the engine's alignment.
  Matrix Tran;
  if (least_squares_transformation(load_temp, load_rot, Tran) != 0) return keep_input(input, output);
  Tran = multiply(W, Tran);

  DynamicSolution probe;
  probe.loadings = input.loadings;
  probe.phi = input.phi;
  if (apply_transformation(Tran, probe, console) != 0) return keep_input(input, output);
  Vector s(Tran.cols());
  for (int j = 1; j <= s.size(); ++j) {
    // A factor variance that is not positive cannot be scaled to 1.
    if (!(probe.phi(0, j, j) > 0.0)) return keep_input(input, output);
    s(j) = std::sqrt(probe.phi(0, j, j));
  }
  scale_columns(Tran, s);
  return transform_and_reflect(Tran, input, column_sign, output, console);
}

int rotate_uncorrelated_factors(int rot_criterion, int printtype, const DynamicSolution& input,
                                const Matrix& mtarget, double rotate_parameter, const IntVector& column_sign,
                                DynamicSolution& output, std::ostream& report, std::ostream& console) {
  const std::string name = orthogonal_criterion_name(rot_criterion);
  if (name.empty()) stop_on_invalid_criterion(console);
  Vector U_val;
  Matrix U_vec;
  if (!positive_eigen(lag_zero_matrix(input.phi), U_val, U_vec, console)) return keep_input(input, output);
  Matrix load_rot = multiply(input.loadings, U_vec);
  scale_columns(load_rot, square_roots(U_val));
  rotate_loadings(name, printtype, mtarget, rotate_parameter, load_rot, report, console);
  Matrix Tran;
  if (least_squares_transformation(input.loadings, load_rot, Tran) != 0) return keep_input(input, output);
  return transform_and_reflect(Tran, input, column_sign, output, console);
}

int identify_uncorrelated_factors_and_shocks(const DynamicSolution& input, const IntVector& column_sign,
                                             DynamicSolution& output, std::ostream& console) {
  const int m = input.loadings.cols();
  Vector U_val;
  Matrix U_vec;
  if (!positive_eigen(lag_zero_matrix(input.phi), U_val, U_vec, console)) return keep_input(input, output);
  const Vector roots = square_roots(U_val);
  Vector inverse_roots(m);
  for (int j = 1; j <= m; ++j) inverse_roots(j) = 1.0 / roots(j);
  // temp = U D^-1/2, then D^-1/2 U' Psi U D^-1/2.
  Matrix temp = U_vec;
  scale_columns(temp, inverse_roots);
  const Matrix whitened_psi = multiply(transpose(temp), multiply(input.psi, temp));
  Vector V_val;
  Matrix V_vec;
  // Only Phi(0) is taken to a power: a shock variance E of zero is a valid result.
  int rotations = 0;
  Matrix work = whitened_psi;
  jacobi_eigen(work, m, V_val, V_vec, rotations, console);
  // Traninv = (V' D^-1/2) U' and Tran = (U D^1/2) V, with no LU inversion.
  Matrix Vt_root = transpose(V_vec);
  scale_columns(Vt_root, inverse_roots);
  const Matrix Traninv = multiply(Vt_root, transpose(U_vec));
  Matrix U_root = U_vec;
  scale_columns(U_root, roots);
  const Matrix Tran = multiply(U_root, V_vec);
  output = input;
  apply_transformation_with_inverse(Tran, Traninv, output);
  reflect_to_reference_variables(column_sign, output);
  return 0;
}
