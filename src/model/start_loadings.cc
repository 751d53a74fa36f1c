/*
 * Produces the first loadings of a start and picks one marker variable for each factor. The
 * correlations first give communality estimates, which seed the exploratory factor analysis. Its
 * unrotated loadings are later rotated on a copy, scaled row by row and searched greedily for
 * variable and factor pairs. The two stages share no state: the caller passes the loadings from
 * one to the other.
 */
#include "model/start_loadings.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "efa/efa_estimate.h"
#include "rotation/rotate_oblique.h"
#include "run/model_specification.h"
#include "util/fortran_format.h"
#include "util/matrix_helpers.h"
#include "util/matrix_printers.h"
#include "util/text_file.h"

namespace {

inline constexpr int kEfaIterationLimit = 100;
inline constexpr int kEfaDecimals = 3;
inline constexpr int kTraceDecimals = 2;

void trace_matrix(std::ostream& report, const std::string& heading, const Matrix& x) {
  write_free(report, {heading});
  print_matrix_auto_format_rect(x, x.rows(), x.cols(), kTraceDecimals, NameList(), NameList(), report);
}

Vector identity_packed(int nf) {
  Vector fcm(packed_size(nf), 0.0);
  for (int k = 1; k <= nf; ++k) fcm(packed_index(k, k)) = 1.0;
  return fcm;
}

// |x_ij| / sum_j |x_ij|; a row without any loading stays zero.
Matrix row_standardized_absolute(const Matrix& x) {
  Matrix f_cor(x.rows(), x.cols(), 0.0);
  for (int i = 1; i <= x.rows(); ++i) {
    double sum = 0.0;
    for (int j = 1; j <= x.cols(); ++j) sum += std::abs(x(i, j));
    // Dividing would give 0/0, and the resulting NaN would have no defined place in the descending
    // sort.
    if (sum == 0.0) continue;
    // Loadings (0.6, -0.2) become (0.75, 0.25), while (0.2, 0) becomes (1, 0). A weak variable
    // that loads on one factor alone therefore ranks above a stronger one that is spread out.
    for (int j = 1; j <= x.cols(); ++j) f_cor(i, j) = std::abs(x(i, j)) / sum;
  }
  return f_cor;
}

}  // namespace

void choose_marker_pairs(const Matrix& f_cor, IntMatrix& markers) {
  const int mv = f_cor.rows();
  const int nf = f_cor.cols();
  Vector temp1d(mv * nf, 0.0);
  copy_matrix_contiguous(f_cor, mv, nf, temp1d);
  IntVector norder;
  sort_indices_descending(mv * nf, temp1d, norder);
  // Variables and factors count from 1, so both masks have one extra slot and slot 0 stays unused.
  std::vector<bool> mask_row(static_cast<std::size_t>(mv + 1), false);
  std::vector<bool> mask_column(static_cast<std::size_t>(nf + 1), false);
  markers.assign(nf, 2, 0);
  int found = 0;
  // With nf <= mv the scan fills all nf rows: while a factor is free some variable is free too,
  // and their cell is still ahead, because it would have been taken if already passed. With nf >
  // mv the last rows would keep their zeros.
  for (int n = 1; n <= mv * nf && found < nf; ++n) {
    // The sorted index runs down one factor after another: with mv = 4, index 6 is variable 2 on
    // factor 2.
    const BlockPosition cell = linear_index_to_block_position(mv, norder(n));
    const auto i = static_cast<std::size_t>(cell.position);
    const auto j = static_cast<std::size_t>(cell.block);
    if (mask_row[i] || mask_column[j]) continue;
    ++found;
    markers(found, 1) = cell.position;
    markers(found, 2) = cell.block;
    mask_row[i] = true;
    mask_column[j] = true;
  }
}

void squared_multiple_correlations(const Matrix& R0, Vector& SMC, std::ostream& report, std::ostream& console) {
  const int mv = R0.rows();
  SMC.assign(mv, 0.0);
  Matrix invsigma(mv, mv, 0.0);
  if (invert_matrix_lu(R0, invsigma, console) == kConditionOk) {
    bool finite = true;
    for (int i = 1; i <= mv; ++i) {
      // A diagonal element of 2 gives 1 - 1/2 = 0.5. A zero element gives an infinite value, which
      // the isfinite test turns into the fallback below.
      SMC(i) = 1.0 - 1.0 / invsigma(i, i);
      finite = finite && std::isfinite(SMC(i));
    }
    if (finite) return;
  }
  // A singular R0 has no SMCs (nor has one so near to singular that a
  // diagonal element of its inverse is 0); the largest correlation of each
  // variable is the customary substitute and a lower bound of its communality.
  report << "Note: The lag-0 correlation matrix is singular; each SMC is replaced by the largest absolute "
            "correlation of its variable.\n";
  // The first attempt may have stored infinite or NaN values, and std::max would carry them
  // through the search for the largest correlation.
  SMC.fill(0.0);
  for (int i = 1; i <= mv; ++i) {
    for (int j = 1; j <= mv; ++j) {
      if (j != i) SMC(i) = std::max(SMC(i), std::abs(R0(i, j)));
    }
  }
}

int smc_efa_start(int printtype, const NameList& mnames, const Matrix& R0, int nf, int mv, double RTOL,
                  Matrix& loadings, std::ostream& report, std::ostream& console) {
  // Strictly fewer factors than variables are required; start_com uses identity loadings instead
  // when the two are equal.
  assert(R0.rows() == mv && R0.cols() == mv && nf < mv);
  const bool print_flag = printtype == kPrintLevelTrace;
  std::ostream& print_unit = print_flag ? report : null_stream();
  Vector SMC;
  // This call gets the report itself and not print_unit, so the note on a singular matrix appears
  // at every print level.
  squared_multiple_correlations(R0, SMC, report, console);
  Vector sigma_1d(packed_size(mv), 0.0);
  pack_symmetric_to_vech(R0, mv, sigma_1d);
  IntVector options(kOptionSlots, 0);
  const int option_values[kOptionSlots] = {1, 7, 1, 0, 0, 0, 0, 3, 1};
  for (int k = 1; k <= kOptionSlots; ++k) options(k) = option_values[k - 1];
  loadings.assign(mv, nf, 0.0);
  Vector Psi;
  return efa_estimate(kEfaDecimals, print_unit, print_flag, options, kEfaIterationLimit, RTOL, sigma_1d, SMC,
                      loadings, Psi, mnames, console);
}

void start_loadings_cfvarimax(int mv, int nf, int printtype, const Matrix& loadings, IntMatrix& markers,
                              std::ostream& report, std::ostream& console) {
  assert(loadings.rows() == mv && loadings.cols() == nf && nf <= mv);
  const bool trace = printtype == kPrintLevelTrace;
  // The caller's loadings stay unrotated; only the marker pairs leave this function.
  Matrix loadings_temp = loadings;
  Vector fcm = identity_packed(nf);
  if (trace) trace_matrix(report, "before rotation", loadings_temp);
  RotationCriterion criterion;
  criterion.name = "CF-VARIMAX";
  CarriedMatrices solution;
  solution.Phi = &fcm;
  const RotationResult result =
      rotate_oblique(loadings_temp, criterion, solution, nullptr, trace ? &report : nullptr, console, report);
  (void)result;  // the markers come from whatever the rotation leaves
  if (trace) {
    trace_matrix(report, "after cf-varimax rotation", loadings_temp);
    Matrix phi(nf, nf, 0.0);
    unpack_vech_to_symmetric(fcm, nf, phi);
    trace_matrix(report, "factor correlations", phi);
  }
  const Matrix f_cor = row_standardized_absolute(loadings_temp);
  if (trace) trace_matrix(report, "after standardized", f_cor);
  choose_marker_pairs(f_cor, markers);
  if (trace) trace_matrix(report, "strong loadings", f_cor);
}
