// The matrices of one column of AllParameters (or of one pair of limit
// columns), put back into the shapes of the model.
#include <ostream>
#include <string>

#include "bootstrap/summaries/bootstrap_summaries.h"
#include "run/run_state.h"
#include "util/cell_tables.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

namespace {

// The printed values of the elements of one printout: a numbered element
// shows its row of AllParameters; one without a number its sample estimate
// as both limits, or 0 among the standard errors.
struct FillRule {
  // A reference, not a copy: the rule must not outlive the table, and it shows the rows as they
  // stand when fill runs.
  const Matrix& AllParameters;
  int lower_column;
  std::optional<int> upper_column;

  // k is a row of AllParameters, counted from 1, so 0 can mark an element without a number.
  // Without an upper column, high is set to 0 for a numbered element; print_block_matrix then
  // prints low alone, so that 0 does not reach the output.
  void fill(int k, double e, double& low, double& high) const {
    if (k != 0) {
      low = AllParameters(k, lower_column);
      high = upper_column ? AllParameters(k, *upper_column) : 0.0;
    } else if (lower_column == kStandardErrorColumn) {
      low = high = 0.0;
    } else {
      low = high = e;
    }
  }
};

// One matrix of a block: intervals, or single values with the decimals.
// Limits that could not be formed show asterisks, which a note explains.
void print_block_matrix(std::ostream& out, const Matrix& low, const Matrix& high, bool intervals, int decimals,
                        const NameList& row_names, const NameList& col_names) {
  // The two matrices must have the same shape when intervals are printed; otherwise high is
  // ignored and may hold anything.
  if (intervals) print_interval_matrix(out, low, high, row_names, col_names, kLimitsUnavailable);
  else print_matrix_auto_format_rect(low, low.rows(), low.cols(), decimals, row_names, col_names, out);
}

void print_block_heading(std::ostream& out, const char* title) {
  print_dash_line(out);
  print_boxed_heading(out, title);
}

// Each lag is a square nf x nf matrix, and index must have the shape of E, lag first. Low and high
// are resized here, so the caller can pass empty ones.
void fill_weights(const FillRule& rule, const IntMatrix3& index, const Matrix3& E, Matrix3& low, Matrix3& high) {
  const int lags = E.dim1(), nf = E.dim2();
  low.assign(lags, nf, nf, 0.0);
  high.assign(lags, nf, nf, 0.0);
  for (int l = 1; l <= lags; ++l)
    for (int j = 1; j <= nf; ++j)
      for (int i = 1; i <= nf; ++i) rule.fill(index(l, i, j), E(l, i, j), low(l, i, j), high(l, i, j));
}

// A symmetric matrix numbered in its upper triangle.
void fill_symmetric(const FillRule& rule, const IntMatrix& index, const Matrix& E, Matrix& low, Matrix& high) {
  const int nf = E.rows();
  low.assign(nf, nf, 0.0);
  high.assign(nf, nf, 0.0);
  // Only elements with i <= j are looked up, and each result is copied to its mirror position, so
  // the printed matrix is symmetric whatever the lower triangles of index and E hold. With nf = 3,
  // six lookups fill nine elements; on the diagonal the copy changes nothing.
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= j; ++i) {
      rule.fill(index(i, j), E(i, j), low(i, j), high(i, j));
      low(j, i) = low(i, j);
      high(j, i) = high(i, j);
    }
}

void print_weight_block(std::ostream& out, const char* title, const FillRule& rule, const IntMatrix3& index,
                        const Matrix3& E, int decimals, const NameList& fnames) {
  print_block_heading(out, title);
  Matrix3 Low, High;
  fill_weights(rule, index, E, Low, High);
  // The block heading is printed once, then a lag line and a matrix for each lag. The values of
  // all lags were filled beforehand, and lag_block takes out the one to print.
  for (int l = 1; l <= E.dim1(); ++l) {
    write_formatted(out, "('Lag at ',I2)", {l});
    print_block_matrix(out, lag_block(Low, l), lag_block(High, l), rule.upper_column.has_value(), decimals, fnames,
                       fnames);
  }
}

void print_symmetric_block(std::ostream& out, const char* title, const FillRule& rule, const IntMatrix& index,
                           const Matrix& E, int decimals, const NameList& fnames) {
  print_block_heading(out, title);
  Matrix Low, High;
  fill_symmetric(rule, index, E, Low, High);
  print_block_matrix(out, Low, High, rule.upper_column.has_value(), decimals, fnames, fnames);
}

void print_unique_variance_block(std::ostream& out, const FillRule& rule, const IntVector& index, const Vector& E,
                                 int decimals, const NameList& mnames) {
  print_block_heading(out, "Measurement Error");
  const int mv = E.size();
  Vector Low_eps(mv, 0.0), High_eps(mv, 0.0);
  for (int i = 1; i <= mv; ++i) rule.fill(index(i), E(i), Low_eps(i), High_eps(i));
  // The variances form a vector, but the printers expect names for columns too, so the vector is
  // shown as a matrix of mv rows and one column under this single name.
  NameList dummy_ch(1);
  dummy_ch(1) = "M-ERROR ";
  if (rule.upper_column) {
    // The interval printer takes matrices, so both limit vectors are copied into one-column
    // matrices first. The single-value branch needs no copy, since it passes the vector's own
    // storage.
    Matrix Dummy_Low_eps(mv, 1), Dummy_High_eps(mv, 1);
    for (int i = 1; i <= mv; ++i) {
      Dummy_Low_eps(i, 1) = Low_eps(i);
      Dummy_High_eps(i, 1) = High_eps(i);
    }
    print_interval_matrix(out, Dummy_Low_eps, Dummy_High_eps, mnames, dummy_ch, kLimitsUnavailable);
  } else {
    print_matrix_auto_format(Low_eps.data(), mv, mv, 1, decimals, mnames, dummy_ch, out);
  }
}

// Lags 0..L of the factor correlations. Every element of every printed lag
// is numbered but the lag-0 diagonal, which shows lag0_diagonal.
void print_factor_correlation_block(std::ostream& out, std::ostream& report, const FillRule& rule,
                                    const IntLaggedArray& index, int L, double lag0_diagonal, int decimals,
                                    const NameList& fnames) {
  const int nf = fnames.size();
  print_block_heading(out, "Common factor autocorrelation matrices implied by the model");
  LaggedArray Low_Phi(L, nf, nf, 0.0), High_Phi(L, nf, nf, 0.0);
  for (int l = 0; l <= L; ++l)
    for (int j = 1; j <= nf; ++j)
      for (int i = 1; i <= nf; ++i) {
        const int k = index(l, i, j);
        // Unlike fill, this has no sample estimate to fall back on: an element without a number
        // keeps the 0 from the initial assignment. On the lag-0 diagonal the loop below replaces
        // it.
        if (k == 0) continue;
        Low_Phi(l, i, j) = rule.AllParameters(k, rule.lower_column);
        if (rule.upper_column) High_Phi(l, i, j) = rule.AllParameters(k, *rule.upper_column);
      }
  // This must follow the filling loop so that the given value wins on the diagonal. Both limits
  // get the same value, so an interval there has zero width.
  for (int i = 1; i <= nf; ++i) Low_Phi(0, i, i) = High_Phi(0, i, i) = lag0_diagonal;
  for (int l = 0; l <= L; ++l) {
    write_free(out, {std::string("lag "), l});
    print_block_matrix(out, lag_block(Low_Phi, l), lag_block(High_Phi, l), rule.upper_column.has_value(), decimals,
                       fnames, fnames);
    // These lines go to the report file although the matrices go to the output file. With L = 2
    // the loop runs for lags 0, 1 and 2 and writes nine empty lines.
    empty_lines(report, 3);
  }
}

}  // namespace

// Reads the index, the estimate tables and AllParameters without changing them, so it can be
// called repeatedly with different columns for one data set. The quantities must have been
// numbered and summarised before, and free_summary_arrays must not have run yet, because it
// empties the index and the tables.
void BootstrapSummaries::print_ci_matrices(double lag0_diagonal, int decimals, int lower_column, int pfactor,
                                           std::optional<int> upper_column) {
  std::ostream& out = run.output_unit();
  const FillRule rule{AllParameters, lower_column, upper_column};
  const QuantityIndex& x = quantity_index;
  const EstimateTables& t = tables;
  const bool intervals = upper_column.has_value();

  print_block_heading(out, "Factor Loadings");
  Matrix Low_L, High_L;
  Low_L.assign(spec.mv, spec.nf, 0.0);
  High_L.assign(spec.mv, spec.nf, 0.0);
  for (int j = 1; j <= spec.nf; ++j)
    for (int i = 1; i <= spec.mv; ++i) rule.fill(x.INDEX_L(i, j), t.E_L(i, j), Low_L(i, j), High_L(i, j));
  print_block_matrix(out, Low_L, High_L, intervals, decimals, spec.mnames, spec.fnames);

  // Without AR weights the whole block is skipped, heading included; the MA block below follows
  // the same rule.
  if (spec.nar > 0 && pfactor == 0)
    print_weight_block(out, "Autoregressive Weight Matrices", rule, x.INDEX_A, t.E_A, decimals, spec.fnames);
  if (spec.nma > 0 && pfactor == 0)
    print_weight_block(out, "Moving Average Weight Matrices", rule, x.INDEX_B, t.E_B, decimals, spec.fnames);
  if (pfactor == 0)
    print_symmetric_block(out, "Shock Variable Covariance Matrix", rule, x.INDEX_Psi, t.E_Psi, decimals, spec.fnames);
  // Printed for P-technique analyses as well, like the loadings above and the factor correlations
  // below.
  print_unique_variance_block(out, rule, x.Index_eps, t.E_eps, decimals, spec.mnames);
  if (pfactor == 0)
    print_symmetric_block(out, "Predicted Variable Covariance Matrix", rule, x.INDEX_Theta11, t.E_Theta11, decimals,
                          spec.fnames);
  // A P-technique analysis has lag 0 only.
  print_factor_correlation_block(out, run.report_unit(), rule, x.INDEX_Phi, pfactor == 0 ? spec.nlag : 0, lag0_diagonal,
                                 decimals, spec.fnames);
}
