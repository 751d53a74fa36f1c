/*
 * Prepares the observed lagged matrices of the individuals for a fit: it settles the lag and
 * decimal options, reads or checks the matrices, scales them to correlations, weights and prints
 * them, and pools the individuals. The functions keep no state between calls; the caller owns the
 * specification and the arrays, and the steps that change them do so in place. Input that cannot
 * be used ends the run with a message to report and console, whereas options out of range are
 * adjusted with a note. The lag options come first, because they fix both the lags to read and the
 * smaller number L that the fit, the pooling and the sums of squares use.
 */
#include "analysis/lagged_data.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

#include "efa/symmetric_eigen.h"
#include "run/specification_defaults.h"
#include "util/data_layout.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/free_format_reader.h"
#include "util/matrix_printers.h"
#include "util/name_list.h"
#include "util/report_headings.h"
#include "util/text_file.h"

namespace {

// An absolute bound, not one relative to the size of the matrix: an eigenvalue of -3e-11 counts as
// zero.
constexpr double kZeroEigenvalue = 1e-10;

// Adds the line end that stop_with_lines expects its caller to supply. As it never returns, the
// checks below need no else branch after it.
[[noreturn]] void stop_with_error(std::ostream& report, std::ostream& console, const std::string& message) {
  stop_with_lines(report, console, message + '\n');
}

// A standard deviation to five significant digits: one far below 1 keeps its
// digits, where a fixed number of decimals would show 0.
std::string significant_digits(double x) {
  // The longest result at five digits, such as -1.2346e-308, takes 12 characters, so the
  // conversion cannot run out of room. to_chars writes no terminating null, hence the string is
  // built from the two pointers. 0.00001234 gives 1.234e-05.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 5);
  return std::string(buffer, result.ptr);
}

Matrix lag_matrix(const LaggedArray& Sigma, int k) {
  Matrix x(Sigma.rows(), Sigma.cols());
  for (int j = 1; j <= Sigma.cols(); ++j)
    for (int i = 1; i <= Sigma.rows(); ++i) x(i, j) = Sigma(k, i, j);
  return x;
}

// Places lag c - r above the block diagonal and the transpose of lag r - c below it, which makes
// the result symmetric as long as lag 0 is. With m = 2 and L = 1, T(1, 4) and T(4, 1) both take
// Sigma(1, 1, 2).
Matrix block_toeplitz_matrix(const LaggedArray& Sigma) {
  const int m = Sigma.rows();
  const int L = Sigma.max_lag();
  Matrix T((L + 1) * m, (L + 1) * m);
  for (int r = 0; r <= L; ++r)
    for (int c = 0; c <= L; ++c)
      for (int b = 1; b <= m; ++b)
        for (int a = 1; a <= m; ++a)
          T(r * m + a, c * m + b) = c >= r ? Sigma(c - r, a, b) : Sigma(r - c, b, a);
  return T;
}

}  // namespace

int adjust_lag_options(ModelSpecification& spec, bool apply_pfactor, std::ostream& report) {
  if (apply_pfactor) {
    // LagWeight counts from 1, so the weight of lag k is element k + 1 and element 1 belongs to
    // lag 0.
    spec.LagWeight.fill(0.0);
    spec.LagWeight(1) = 1.0;
  }
  // This raise has to precede the NLCF test, which compares with the raised value. With nlag = 2,
  // nar = 1, nma = 2 and NLCF = 2, nlag becomes 3, and NLCF is then reported as too small and
  // becomes 3 too.
  if (spec.nlag < spec.nar + spec.nma) {
    spec.nlag = spec.nar + spec.nma;
    write_formatted(report, "('Note: The largest lag, L, is too small and has been changed to ',I3,'= nar + nma')",
                    {spec.nlag});
  }
  if (spec.NLCF == 0) {
    spec.NLCF = spec.nlag;
  } else if (spec.NLCF < spec.nlag) {
    write_formatted(report, "('NLCF = ',I4,' is smaller than NLAG=',I4,'which is not allowed.')",
                    {spec.NLCF, spec.nlag}, Overflow::fit);
    write_formatted(report, "(' NLCF will be set to be the same as NLAG')", {});
    spec.NLCF = spec.nlag;
  }
  // Every lag the fit weighs must have its weight, also after a raise.
  extend_lag_weights(spec, spec.NLCF);
  // L must be saved before nlag is overwritten, and the caller has to keep it, since spec no
  // longer holds it. With nlag = 2 and NLCF = 5 the first call returns 2; a second call on the
  // same spec would return 5.
  const int L = spec.nlag;
  spec.nlag = spec.NLCF;
  return L;
}

void settle_decimals(ModelSpecification& spec, std::ostream& report) {
  if (spec.NDECIMAL < 1) {
    write_formatted(report,
                    "(' The requested decimal place is ',I3,' which is out of the legitimate bound and will be set "
                    "to 3.')",
                    {spec.NDECIMAL});
    // Assigned after the message, which has to show the requested value. A request of 0 becomes 3,
    // not the nearest bound 1.
    spec.NDECIMAL = 3;
  } else if (spec.NDECIMAL > 3) {
    write_formatted(report,
                    "(' The requested decimal place is ',I3,' which is beyond the accuracy level and will be set "
                    "to 3.')",
                    {spec.NDECIMAL});
    spec.NDECIMAL = 3;
  }
}

void read_lagged_correlation_block(std::istream& in, LaggedArray& Sigma, const std::string& where,
                                   std::ostream& report, std::ostream& console) {
  // The caller sizes Sigma beforehand, and that size alone sets how many values are read: lags
  // 0..2 of 3 variables take 27.
  const int K = Sigma.max_lag();
  const int m = Sigma.rows();
  std::vector<double> values;
  const FreeReadResult read = read_free_reals(in, Sigma.size(), values);
  if (read.status == FreeReadStatus::bad_value)
    stop_with_error(report, console,
                    " ERROR: the lagged correlation matrices of " + where + " cannot be read: line " +
                        std::to_string(read.end_line) + ": \"" + read.bad_token + "\" is not a number");
  // Checked before the count: matrices that run to the end of the file
  // name the row a value is missing from, as matrices with more data after
  // them do.
  if (read.status != FreeReadStatus::slash) {
    // A slash ends the list early, so its layout is not judged; if values are then missing, the
    // count check below reports them.
    const LayoutMisfit misfit = layout_misfit(read, one_record_per_line(read, m) ? m : 0);
    if (misfit.kind != LayoutMisfit::Kind::none)
      stop_with_error(report, console,
                      " ERROR: the lagged correlation matrices of " + where + " cannot be read: " +
                          describe_misfit(misfit, m, "matrix row"));
  }
  if (static_cast<int>(values.size()) < Sigma.size())
    stop_with_error(report, console,
                    " ERROR: the lagged correlation matrices of " + where + " end after " +
                        std::to_string(values.size()) + " of their " + std::to_string(Sigma.size()) + " values, " +
                        where_list_ended(read));
  // The input runs by lag, then row, then column, unlike the storage order, so the values are
  // placed one by one. With m = 2, values[5] goes to Sigma(1, 1, 2). Sigma is first written here,
  // after the checks have passed.
  std::size_t n = 0;
  for (int k = 0; k <= K; ++k)
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= m; ++j) Sigma(k, i, j) = values[n++];
}

void note_unread_data(std::istream& in, std::ostream& output, std::ostream& console) {
  long count = 0;
  long first_line = 0;
  std::string line;
  while (read_text_record(in, line)) {
    for (std::size_t k = 0; k < line.size();) {
      // Blanks and commas only separate; any other run of characters counts as one value, number
      // or not. Repeated separators add nothing, so "1.0,,2.0 3.0" counts as 3.
      if (line[k] == ' ' || line[k] == ',') {
        ++k;
        continue;
      }
      while (k < line.size() && line[k] != ' ' && line[k] != ',') ++k;
      // The old count is tested, so the line number is taken at the first value found and kept
      // from then on.
      if (count++ == 0) first_line = text_records_read(in);
    }
  }
  if (count == 0) return;
  const std::string note = "Note: " + std::to_string(count) + (count == 1 ? " value follows" : " values follow") +
                           " the last data block, from line " + std::to_string(first_line) +
                           " of the input file on; no data set reads them. Check NT, NSUB and ISAMPLE.";
  output << note << '\n';
  console << note << std::endl;
}

void write_lag0_dump(std::ostream& report, const LaggedArray& Sigma) {
  std::vector<FormatItem> items;
  for (int i = 1; i <= Sigma.rows(); ++i)
    for (int j = 1; j <= Sigma.cols(); ++j) items.emplace_back(Sigma(0, i, j));
  // The matrix goes out as one list, so lines break after six values and not at the end of a row:
  // a 4 by 4 matrix prints as lines of 6, 6 and 4.
  write_formatted(report, "(6F8.3)", items, Overflow::fit);
}

void scale_to_correlations(LaggedArray& Sigma, Vector& sd_sigma, const NameList& names, const std::string& where,
                           std::ostream& report, std::ostream& console) {
  const int m = Sigma.rows();
  const int K = Sigma.max_lag();
  for (int i = 1; i <= m; ++i) {
    // All variances are tested before any scaling starts. The negated comparison below also
    // catches NaN, which a plain test for <= 0 would let through.
    const double variance = Sigma(0, i, i);
    // A variance that is not positive has no square root to scale by; the
    // whole analysis would go on with infinities or NaNs.
    if (!(variance > 0.0))
      stop_with_error(report, console,
                      " ERROR: the lag-0 variance of variable " + variable_label(names, i) + " of " + where +
                          " is not positive:" + format_G(variance, 12, 4));
  }
  sd_sigma.assign(m, 0.0);
  Vector reciprocal(m);
  for (int i = 1; i <= m; ++i) {
    // The standard deviations must be taken before the scaling, which turns the lag-0 diagonal
    // into ones up to rounding.
    sd_sigma(i) = std::sqrt(Sigma(0, i, i));
    reciprocal(i) = 1.0 / sd_sigma(i);
  }
  // Every lag is scaled by the lag-0 standard deviations, so the diagonals of the later lags
  // become autocorrelations. With variances 4 and 9, a covariance of 3 becomes 1.5 after the row
  // pass and 0.5 after the column pass.
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i)
      for (int k = 0; k <= K; ++k) Sigma(k, i, j) *= reciprocal(i);
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i)
      for (int k = 0; k <= K; ++k) Sigma(k, i, j) *= reciprocal(j);
}

void require_series_variances(const Matrix& MeanSD, const IntVector& SmallSD, const NameList& names,
                              const std::string& where, std::ostream& report, std::ostream& console) {
  // Only a standard deviation of exactly 0 stops the run here; a very small one passes.
  for (int j = 1; j <= MeanSD.cols(); ++j) {
    // A flagged variable keeps its scale; any other is divided by its SD.
    if (SmallSD(j) != 0 || MeanSD(2, j) != 0.0) continue;
    stop_with_error(report, console,
                    " ERROR: variable " + variable_label(names, j) + " of " + where +
                        " has no variance: its standard deviation is 0, and its series cannot be scaled to "
                        "correlations");
  }
}

void refuse_small_sds_kept(const Matrix& MeanSD, const std::vector<int>& kept, double CSD, const NameList& names,
                           const std::string& where, const std::string& why, std::ostream& report,
                           std::ostream& console) {
  if (kept.empty()) return;
  // The lines are gathered first so that one stop names all the variables instead of only the
  // first.
  std::string lines;
  for (const int j : kept)
    lines += " ERROR: variable " + variable_label(names, j) + " of " + where + " has a standard deviation of " +
             significant_digits(MeanSD(2, j)) + ", below CSD = " + free_format_number(CSD) + ".\n";
  stop_with_lines(report, console, lines + why + '\n');
}

void require_finite_lagged_matrices(const LaggedArray& Sigma, const NameList& names, const std::string& where,
                                    std::ostream& report, std::ostream& console) {
  const auto stop_at = [&](int k, int i, int j) {
    stop_with_error(report, console,
                    " ERROR: the lagged matrices of " + where + " are not finite at lag " + std::to_string(k) + " (" +
                        name_or_number(names, i) + " with " + name_or_number(names, j) +
                        "): the data hold values too large for their sums of products and their scaling");
  };
  // The lag-0 variances first: an overflowing variable shows there by name.
  for (int i = 1; i <= Sigma.rows(); ++i)
    if (!std::isfinite(Sigma(0, i, i))) stop_at(0, i, i);
  // Lag is the outer loop, so the cell reported is one of the lowest lag affected. The diagonal of
  // lag 0 has already passed by then.
  for (int k = 0; k <= Sigma.max_lag(); ++k)
    for (int j = 1; j <= Sigma.cols(); ++j)
      for (int i = 1; i <= Sigma.rows(); ++i)
        if (!std::isfinite(Sigma(k, i, j))) stop_at(k, i, j);
}

void weight_polychoric_lags(LaggedArray& Sigma, int NT) {
  const double reciprocal = 1.0 / NT;
  for (int k = 1; k <= Sigma.max_lag(); ++k) {
    // The weight falls linearly with the lag, the same factor by which a sum over NT - k pairs
    // shrinks when divided by NT instead of NT - k. With NT = 100, lag 2 is multiplied by 0.98. NT
    // must not be 0.
    const double weight = reciprocal * (NT - k);
    for (int j = 1; j <= Sigma.cols(); ++j)
      for (int i = 1; i <= Sigma.rows(); ++i) Sigma(k, i, j) *= weight;
  }
}

void print_means_and_sds(std::ostream& report, const Matrix& MeanSD, const NameList& mnames, int NDECIMAL) {
  NameList labels(2);
  labels(1) = "Mean    ";
  labels(2) = "SD      ";
  print_dash_line(report);
  print_boxed_heading(report, "Means and Standard Deviations of Manifest Variables");
  print_named_matrix(report, MeanSD, NDECIMAL, labels, mnames);
  double smallest = std::numeric_limits<double>::max();
  for (int j = 1; j <= MeanSD.cols(); ++j) smallest = std::min(smallest, MeanSD(2, j));
  write_formatted(report, "(/'The smallest SD is ',F10.5//)", {smallest}, Overflow::fit);
}

void print_lagged_matrices(std::ostream& report, const LaggedArray& Sigma, const NameList& mnames, int NDECIMAL,
                           bool polychoric, int s) {
  print_dash_line(report);
  print_boxed_heading(report, polychoric ? "Polychoric autocorrelation matrices for manifest variables"
                                         : "Manifest variable autocorrelation matrices");
  write_free(report, {std::string("Subject No."), s});
  for (int k = 0; k <= Sigma.max_lag(); ++k) {
    write_free(report, {std::string("lag "), k});
    print_named_matrix(report, lag_matrix(Sigma, k), NDECIMAL, mnames, mnames);
    report << "\n\n\n";
  }
}

void report_block_toeplitz(std::ostream& report, const LaggedArray& Sigma) {
  Matrix T = block_toeplitz_matrix(Sigma);
  const int n = T.rows();
  Vector d;
  Vector e;
  // Only eigenvalues are reported: the values-only path gives the same ones
  // without forming the eigenvectors.
  tridiagonalize_values_only(T, d, e);
  // A nonzero return means that the eigenvalues were not found; the note replaces the result and
  // the run goes on.
  if (tridiagonal_ql_values_only(d, e) != 0) {
    write_formatted(report, "('Note: The eigenvalues of the ',I4,' by ',I4,' block Toeplitz matrix could not be "
                            "computed.')",
                    {n, n}, Overflow::fit);
    report << "\n\n\n";
    return;
  }
  // Taking the first element as the smallest relies on the eigenvalues being in ascending order.
  const double smallest = d(1);
  // When the smallest eigenvalue is zero within the bound, none lies clearly below zero, so the
  // count is given as 0 even if some are tiny negatives such as -5e-11.
  if (std::abs(smallest) < kZeroEigenvalue) {
    write_formatted(report, "('Smallest eigenvalue of ',I4,' by ',I4,' block Toeplitz matrix = 0.0E0')", {n, n},
                    Overflow::fit);
    write_formatted(report, "('Number of negative eigenvalues = 0')", {});
  } else {
    int negative = 0;
    // Here the plain sign decides: once the smallest is, say, -0.2, an eigenvalue of -1e-12 is
    // counted as negative too.
    for (int i = 1; i <= n; ++i) negative += d(i) < 0.0 ? 1 : 0;
    write_formatted(report, "('Smallest eigenvalue of ',I4,' by ',I4,' block Toeplitz matrix = ',E12.4)",
                    {n, n, smallest}, Overflow::fit);
    write_formatted(report, "('Number of negative eigenvalues = ',I4)", {negative}, Overflow::fit);
  }
  report << "\n\n\n";
}

LaggedArray leading_lags(const LaggedArray& a, int L) {
  // L must not exceed the largest lag of a, as the copy reads each lag up to L.
  LaggedArray out(L, a.rows(), a.cols());
  for (int j = 1; j <= a.cols(); ++j)
    for (int i = 1; i <= a.rows(); ++i)
      for (int k = 0; k <= L; ++k) out(k, i, j) = a(k, i, j);
  return out;
}

double lagged_sum_of_squares_of(const std::vector<LaggedArray>& Tsigma, int L) {
  double total = 0.0;
  for (const LaggedArray& individual : Tsigma) {
    // Each individual gets its own subtotal before joining the total; a single running sum could
    // round differently. Lag 0 stays out, so L = 0 gives 0, and both triangles count because a
    // lagged matrix need not be symmetric.
    double sum = 0.0;
    // In storage order, the lag fastest.
    for (int j = 1; j <= individual.cols(); ++j)
      for (int i = 1; i <= individual.rows(); ++i)
        for (int k = 1; k <= L; ++k) sum += individual(k, i, j) * individual(k, i, j);
    total += sum;
  }
  return total;
}

LaggedArray pool_individuals(const std::vector<LaggedArray>& Tsigma, int L) {
  assert(!Tsigma.empty() && "the specification reader refuses NSUB below 1");
  // The first individual sets the size, so all must have the same number of variables and at least
  // lags 0..L.
  const int m = Tsigma.front().rows();
  LaggedArray Sigma(L, m, m, 0.0);
  for (const LaggedArray& individual : Tsigma)
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i)
        for (int k = 0; k <= L; ++k) Sigma(k, i, j) += individual(k, i, j);
  // Every individual counts equally, whatever the length of its series: elements 0.4 and 0.6 of
  // two individuals pool to 0.5.
  const double reciprocal = 1.0 / static_cast<double>(Tsigma.size());
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i)
      for (int k = 0; k <= L; ++k) Sigma(k, i, j) *= reciprocal;
  return Sigma;
}
