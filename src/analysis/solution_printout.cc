/*
 * Writes the report of one solution: loadings, autoregressive and moving average weights by lag,
 * shock matrices and, except for starting values, the factor correlations. The last function
 * drives the others and fixes the target mode once for all of them. In that mode the loadings and
 * both weight sets are compared with their targets and add to one running total, so the summary
 * has to come after them. Besides the text, the caller gets the stationarity and identification
 * flags and the lag 0 factor covariance less the shock covariance.
 */
#include "analysis/solution_printout.h"

#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/factor_autocorrelation_report.h"
#include "model/arma_least_squares.h"
#include "model/block_toeplitz_check.h"
#include "model/companion_modulus.h"
#include "util/cell_tables.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

namespace {

// Running totals over every target comparison of one printout.
struct TargetTotals {
  // Counts the target cells compared, not the matrices, so that the summary can divide by it: a
  // sum of squares of 0.09 over 4 cells gives a root mean square of sqrt(0.0225) = 0.15.
  int count = 0;
  double sum_sq = 0.0;
};

void two_record_breaks(std::ostream& report) { write_formatted(report, "(//)", {}); }
void one_record_break(std::ostream& report) { write_formatted(report, "(/)", {}); }

void print_matrix(std::ostream& report, const Matrix& x, const NameList& rows, const NameList& cols, int decimals) {
  print_matrix_auto_format_rect(x, x.rows(), x.cols(), decimals, rows, cols, report);
}

// The deviation of one matrix from its target, added to the totals; false
// when the target specifies no cell.
bool compare_with_target(std::ostream& report, const Matrix& target, const Matrix& values, const NameList& rows,
                         const NameList& cols, const IntVector& signs, TargetTotals& totals, TargetDeviation& d) {
  // The table is written even when the target specifies no cell; the caller then adds its own
  // note. The row and column in d serve as name indices, so callers read them only after a true
  // result.
  print_target_comparison_table(report, target, values, rows, cols, signs);
  d = max_abs_deviation_from_target(values, &target);
  if (d.count == 0) return false;
  totals.count += d.count;
  totals.sum_sq += d.sum_sq;
  return true;
}

void print_loadings(std::ostream& report, const ModelSpecification& spec, const Matrix& loadings, bool target_mode,
                    TargetTotals& totals) {
  print_boxed_heading(report, "Factor loadings");
  if (target_mode) {
    TargetDeviation d;
    if (compare_with_target(report, spec.mtarget, loadings, spec.mnames, spec.fnames, spec.column_sign, totals, d))
      write_formatted(report, "(/,'Maximum Absolute Deviation: ',1X,A8,1X,'on',1X,A8,3X,'=',1X,F10.4)",
                      {spec.mnames(d.row), spec.fnames(d.col), d.max_dev}, Overflow::fit);
    else
      write_formatted(report, "(A)", {std::string("No target are specified for the factor matrix.")});
  } else {
    print_matrix(report, loadings, spec.mnames, spec.fnames, spec.NDECIMAL);
  }
  two_record_breaks(report);
}

// The lag blocks of one weight set, each against its target in target mode.
// kind names the matrix in the note ("AR", "MA"); effect is the text between
// the two factor names of the deviation line.
void print_weight_lags(std::ostream& report, const ModelSpecification& spec, const Matrix3& W, const Matrix3& target,
                       bool target_mode, const std::string& kind, const std::string& effect, TargetTotals& totals) {
  // Lags count from 1, and each block is handled on its own: one lag can have a target while the
  // next gets the note that none is specified.
  for (int k = 1; k <= W.dim1(); ++k) {
    write_formatted(report, "(//,10X,A7,I1)", {std::string("Lag "), k});
    const Matrix block = lag_block(W, k);
    if (!target_mode) {
      print_matrix(report, block, spec.fnames, spec.fnames, spec.NDECIMAL);
      continue;
    }
    // The column is the acting factor and the row the one acted on, so the deviation line names
    // them in reverse of index order: a maximum at row 2, column 1 reads as the effect of factor 1
    // on factor 2.
    TargetDeviation d;
    // W(k)(i, j) is the effect of factor j at lag k on factor i.
    if (compare_with_target(report, lag_block(target, k), block, spec.fnames, spec.fnames, IntVector(), totals, d))
      write_formatted(report, "(/,'Maximum Absolute Deviation: ','Effect of',1X,A8,1X,A,1X,A8,3X,'=',1X,F10.4)",
                      {spec.fnames(d.col), effect, spec.fnames(d.row), d.max_dev}, Overflow::fit);
    else
      write_formatted(report, "('No target are specified for ',A,' matrix at Lag',1X,I4)", {kind, k});
  }
}

// The condition line of a companion-matrix check of AR weights (stationarity)
// or of MA weights (identification, by their invertibility); returns 1 when
// the condition fails or cannot be checked.
int report_condition(std::ostream& report, const Matrix3& W, const std::string& what) {
  double rho = 0.0;
  // The label also selects the check: exactly "Stationarity" takes the AR route, and any other
  // text takes the MA route. Rewording it at the call would change the computation as well as the
  // printout.
  const int code = what == "Stationarity" ? companion_max_modulus(W, rho) : ma_max_modulus(W, rho);
  // Weights that are not finite leave a modulus that is not a number.
  if (code == kModulusEigenFailure || std::isnan(rho)) {
    // This case must come before the comparison with 1: a NaN modulus fails that comparison and
    // would be reported as a violated condition instead of one that could not be checked.
    write_formatted(report, "(A)", {"Note: " + what + " conditions could not be checked: the eigenvalues of the "
                                    "companion matrix were not found."});
    return 1;
  }
  // The comparison is strict, so a modulus of exactly 1 counts as a failure. A modulus of 0.85
  // returns 0 and one of 1.02 returns 1.
  if (rho < 1.0) {
    write_formatted(report, "(A,E12.4,' < 1')", {what + " conditions are satisfied:", rho});
    return 0;
  }
  write_formatted(report, "(A,E12.4,' > 1')", {what + " conditions are not satisfied:", rho});
  return 1;
}

// Needs at least one compared cell, since the mean divides by the count; the caller checks this.
void print_target_summary(std::ostream& report, const TargetTotals& totals) {
  print_boxed_heading(report, "Target Rotation: Sum of Squared Deviations & Root Mean Squared Deviation");
  write_formatted(report, "(A8,':',E20.5)", {std::string("SSD"), totals.sum_sq});
  write_formatted(report, "(A8,':',E20.5)",
                  {std::string("RMSD"), std::sqrt(totals.sum_sq / static_cast<double>(totals.count))});
}

void print_rotation_weights(std::ostream& report, const Vector& RegWeight) {
  std::vector<FormatItem> items;
  for (const double w : RegWeight) items.emplace_back(w);
  write_formatted(report, "('Specified Rotation Weights = ',10F8.2,//)", items, Overflow::fit);
}

// An empty list still gets its heading, but no values are written. The format holds five numbers
// per line, so seven pivots take a line of five and a line of two.
void print_pivots(std::ostream& report, const std::string& heading, const Vector& values) {
  one_record_break(report);
  print_boxed_heading(report, heading);
  std::vector<FormatItem> items;
  for (const double v : values) items.emplace_back(v);
  if (!items.empty()) write_formatted(report, "(5E10.2)", items);
  one_record_break(report);
}

// The correlations and standard deviations belong to the full and condensed modes; the covariance
// matrix at the end is printed in every mode.
void print_shock_matrices(std::ostream& report, const ModelSpecification& spec, const Matrix& Psi, int print_mode) {
  two_record_breaks(report);
  if (print_mode == kPrintFull || print_mode == kPrintCondensed) {
    const int m = Psi.rows();
    print_boxed_heading(report, "Shock correlation matrix: uncorrelated between lags");
    // A shock without positive variance (an estimate on its bound) has no
    // correlations: its reciprocal standard deviation is taken as 0, so its
    // cells show 0 with a note instead of NaN.
    Vector psi_sd(m, 0.0);
    Vector reciprocal(m, 0.0);
    int degenerate = 0;
    for (int i = 1; i <= m; ++i) {
      // The negated comparison catches a NaN variance as well as zero and negative ones; a test
      // for <= 0 would let NaN through to the square root. The skipped entries keep the 0 they
      // were initialized with, in the standard deviations too.
      if (!(Psi(i, i) > 0.0)) {
        ++degenerate;
        continue;
      }
      psi_sd(i) = std::sqrt(Psi(i, i));
      reciprocal(i) = 1.0 / psi_sd(i);
    }
    // Rows, then columns, multiplied by the reciprocal standard deviations.
    Matrix psi_correlation = Psi;
    // Both passes together divide each cell by the standard deviations of its row and its column.
    // With variances 4 and 9 and a covariance of 3, the row pass gives 3 * 1/2 = 1.5 and the
    // column pass 1.5 * 1/3 = 0.5.
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= m; ++j) psi_correlation(i, j) = psi_correlation(i, j) * reciprocal(i);
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) psi_correlation(i, j) = psi_correlation(i, j) * reciprocal(j);
    print_matrix(report, psi_correlation, spec.fnames, spec.fnames, spec.NDECIMAL);
    if (degenerate > 0)
      write_formatted(report, "('Note: ',I3,' shock(s) have no positive variance; their correlations are shown as 0.')",
                      {degenerate}, Overflow::fit);
    two_record_breaks(report);
    print_boxed_heading(report, "Shock standard deviations");
    NameList sd_label(1);
    sd_label(1) = "SD      ";
    print_matrix_auto_format(psi_sd.data(), m, m, 1, spec.NDECIMAL, spec.fnames, sd_label, report);
    two_record_breaks(report);
  }
  print_boxed_heading(report, "Shock covariance matrix");
  print_matrix(report, Psi, spec.fnames, spec.fnames, spec.NDECIMAL);
  two_record_breaks(report);
}

void print_factor_correlations(std::ostream& report, const ModelSpecification& spec, int L,
                               const SolutionToPrint& solution, int print_mode, Matrix& BootTheta11) {
  // Lags 0 to L are read below, so the array has to reach at least lag L.
  assert(solution.Phi != nullptr && solution.Phi->max_lag() >= L);
  const LaggedArray& Phi = *solution.Phi;
  if (print_mode != kPrintCondensed) {
    print_dash_line(report);
    print_boxed_heading(report, "Common factor autocorrelation matrices implied by the model");
    for (int k = 0; k <= L; ++k) {
      write_free(report, {std::string("lag "), k});
      print_matrix(report, lag_block(Phi, k), spec.fnames, spec.fnames, spec.NDECIMAL);
      two_record_breaks(report);
    }
  }
  // The check works on a copy, so that Phi is intact for the subtraction and the lag 0 printout
  // below. Its status is dropped because the outcome is read from lambda.
  LaggedArray phi_copy = Phi;
  double lambda = 0.0;
  (void)block_toeplitz_eigen(phi_copy, lambda, kToeplitzCheckOnly);
  if (print_mode != kPrintCondensed) {
    // NaN is tested first because it is not less than 0 either: without this branch a failed
    // eigenvalue computation would pass without a note.
    if (std::isnan(lambda)) {
      write_formatted(report, "(A)", {std::string("Note: The eigenvalues of the Toeplitz common factor "
                                                  "autocorrelation matrix could not be computed.")});
      two_record_breaks(report);
    } else if (lambda < 0.0) {
      write_formatted(report, "('Note: The Toeplitz common factor autocorrelation matrix is not positive definite.')", {});
      write_formatted(report, "('      Smallest eigenvalue = ',E12.4)", {lambda});
      two_record_breaks(report);
    }
  }
  // What remains of the lag 0 matrix without the shock covariance is the part of the factors
  // predicted from the past. A factor of variance 1 with shock variance 0.64 leaves 0.36, as an
  // AR(1) weight of 0.6 would give.
  Matrix theta11 = lag_block(Phi, 0);
  subtract_in_place(theta11, solution.Psi);
  print_boxed_heading(report, "Predicted-factor covariance matrix");
  print_matrix(report, theta11, spec.fnames, spec.fnames, spec.NDECIMAL);
  two_record_breaks(report);
  // Handed to the caller in full and condensed mode alike; a printout of starting values never
  // gets here and leaves the caller's matrix as it was.
  BootTheta11 = theta11;
  if (solution.with_dtheta)
    print_pivots(report, "Gauss-Jordan pivots of initial state covariance matrix", spec.dthetaval);
  // Condensed mode has skipped the matrices by lag above, so the lag 0 matrix is shown here
  // instead.
  if (print_mode == kPrintCondensed) {
    two_record_breaks(report);
    print_boxed_heading(report, "Common factor correlation matrix implied by the model");
    print_matrix(report, lag_block(Phi, 0), spec.fnames, spec.fnames, spec.NDECIMAL);
    two_record_breaks(report);
  }
}

}  // namespace

SolutionConditions print_solution(std::ostream& report, const ModelSpecification& spec, int L, int ma_start_status,
                                  const SolutionToPrint& solution, int print_mode, int compare_targets,
                                  Matrix& BootTheta11) {
  // The code below branches on the pointers, not on the orders, so a weight set must be present
  // exactly when its order is positive.
  assert((solution.A != nullptr) == (spec.nar > 0));
  assert((solution.B != nullptr) == (spec.nma > 0));
  const bool target_mode = spec.rot_criterion == kTargetCriterion && compare_targets != 0;
  SolutionConditions conditions;
  TargetTotals totals;
  print_loadings(report, spec, solution.loadings, target_mode, totals);
  // Without AR weights there is nothing to check, and the stationarity flag keeps its initial
  // value; the same holds for the identification flag without MA weights.
  if (solution.A != nullptr) {
    print_boxed_heading(report, "Autoregressive weights");
    print_weight_lags(report, spec, *solution.A, spec.Atarget, target_mode, "AR", "on", totals);
    two_record_breaks(report);
    conditions.not_stationary = report_condition(report, *solution.A, "Stationarity");
    two_record_breaks(report);
  }
  if (solution.B != nullptr) {
    if (solution.A != nullptr) two_record_breaks(report);
    print_boxed_heading(report, "Moving average weights");
    print_weight_lags(report, spec, *solution.B, spec.Btarget, target_mode, "MA", "-shock on", totals);
    if (ma_start_status == kMaStartDoubtful && print_mode == kPrintStartingValues)
      write_formatted(report, "(/,'Note: Starting values for Moving Average Weights are doubtful.')", {});
    one_record_break(report);
    conditions.not_identified = report_condition(report, *solution.B, "Identification");
  }
  // Targets that specify no cell leave the count at 0, and the root mean square would then be 0/0.
  if (target_mode && totals.count > 0) print_target_summary(report, totals);
  if (spec.rot_criterion == kEparsimax && compare_targets != 0) print_rotation_weights(report, spec.RegWeight);
  print_shock_matrices(report, spec, solution.Psi, print_mode);
  if (solution.DPsi != nullptr) print_pivots(report, "Gauss-Jordan pivots of shock covariance matrix", *solution.DPsi);
  // Phi is read only inside this call, so it may be null when starting values are printed.
  if (print_mode != kPrintStartingValues) print_factor_correlations(report, spec, L, solution, print_mode, BootTheta11);
  return conditions;
}
