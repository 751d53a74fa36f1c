/*
 * Turns the final Psi into loadings and prints the result tables. efa_print_results drives the
 * rest: it takes the loadings from the eigenvectors of R - Psi, rescales loadings and Psi in place
 * if asked, forms the residuals from the rescaled loadings, reflects the columns and then prints.
 * The caller's loadings and Psi therefore reach their final values whether or not anything is
 * printed.
 */
#include "efa/efa_results.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "efa/efa_discrepancy.h"
#include "efa/efa_estimate.h"
#include "efa/symmetric_eigen.h"
#include "util/condition_codes.h"
#include "util/fortran_format.h"
#include "util/matrix_helpers.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"
#include "util/text_file.h"

namespace {

constexpr int kResidualsOption = 3;
constexpr double kUnitLow = 0.9999999;   // scaled deviations outside these bounds get the note
constexpr double kUnitHigh = 1.0000001;
constexpr double kBoundaryPsi = 1e-7;
// Must agree with the repeat count in the (10F8.3) format of print_scaled_deviations.
constexpr int kDeviationsPerLine = 10;

// A 60-character result heading with the method's name in its first four columns.
std::string result_heading(const std::string& text) {
  std::string heading = pad_to("     " + text, 60);
  // Overwrites four of the five leading blanks, so the text keeps its column and the length stays
  // 60.
  heading.replace(0, 4, "OLS ");
  return heading;
}

std::string pad_name(const std::string& name) { return pad_to(name, 8); }

// "Fac" and the factor number, left-adjusted, padded to 8 characters.
NameList factor_names(int m) {
  NameList FACNAMES(m);
  for (int k = 1; k <= m; ++k) {
    std::string number(5, ' ');
    (void)int_to_text(k, number);  // five characters hold any factor count
    FACNAMES(k) = pad_name("Fac" + number);
  }
  return FACNAMES;
}

// The name right-adjusted within its 8 characters.
std::string right_adjusted(const std::string& name) {
  const std::string padded = pad_name(name);
  const auto last = padded.find_last_not_of(' ');
  if (last == std::string::npos) return padded;
  // For "V1" last is 1, so 6 blanks precede the 2 characters. An all-blank name has no last
  // character and has already been returned as it is.
  return std::string(7 - last, ' ') + padded.substr(0, last + 1);
}

// Number of decimal digits of the integer part of v (0 when v < 1).
int integer_digits(double v) {
  // Infinity would keep the loop running for ever, since dividing it by 10 leaves it infinite. A
  // finite 123.4 runs through 123, 12 and 1, giving 3.
  if (!std::isfinite(v)) return 0;
  int g = 0;
  for (double t = std::trunc(v); t >= 1.0; t = std::floor(t / 10.0)) ++g;
  return g;
}

void print_loadings(std::ostream& out, int decimals, const Matrix& loadings, const NameList& names, bool rescaled) {
  print_boxed_heading(out, result_heading("Unrotated Factor Loadings"));
  write_free(out, {});
  print_named_matrix(out, loadings, decimals, names, factor_names(loadings.cols()));
  if (rescaled) {
    out << '\n';
    out << "Note: Estimates have been rescaled to ensure that the reproduced correlation matrix has unit diagonal "
           "elements\n";
  }
  write_free(out, {});
}

void print_unique_variances(std::ostream& out, const Vector& Psi, const NameList& names) {
  print_boxed_heading(out, result_heading("Unique Variances and Communalities"));
  write_free(out, {});
  write_formatted(out, "(1X,A8,7X,A15,6X,A11)",
                  {std::string("Variable"), std::string("Unique Variance"), std::string("Communality")});
  write_formatted(out, "(1X,A8,7X,A15,6X,A11)",
                  {std::string(8, '-'), std::string(15, '-'), std::string(11, '-')});
  // 1 - Psi equals the row's sum of squared loadings only where the reproduced diagonal is 1,
  // which is what the rescaling brings about.
  for (int i = 1; i <= Psi.size(); ++i)
    write_formatted(out, "(1X,A8,10X,F8.3,12X,F8.3)", {pad_name(names(i)), Psi(i), 1.0 - Psi(i)});
  write_free(out, {});
  // Tests the Psi passed in, which efa_print_results has already rescaled when that option is on.
  const int b = static_cast<int>(std::count_if(Psi.begin(), Psi.end(), [](double x) { return std::abs(x) < kBoundaryPsi; }));
  if (b == 0) return;
  write_formatted(out, "(A,I2,A)", {std::string(" * WARNING: "), b, std::string(" Unique Variance(s) on Boundary")},
                  Overflow::fit);
  if (b >= 2) {
    write_free(out, {std::string(" * With 2 or more unique variances on the boundary,")});
    write_free(out, {std::string(" * note that the solution may not be unique.")});
  }
  write_free(out, {});
}

void print_scaled_deviations(std::ostream& out, const Vector& SCSDev) {
  print_boxed_heading(out, result_heading("Scaled Standard Deviations"));
  write_free(out, {});
  std::vector<FormatItem> items(SCSDev.begin(), SCSDev.end());
  // Takes ten items at a time and cuts the last line short: 23 deviations give lines of 10, 10 and
  // 3.
  for (std::size_t first = 0; first < items.size(); first += kDeviationsPerLine) {
    const std::size_t last = std::min(items.size(), first + kDeviationsPerLine);
    write_formatted(out, "(10F8.3)", std::vector<FormatItem>(items.begin() + first, items.begin() + last));
  }
  write_free(out, {});
}

void print_residuals(std::ostream& out, int decimals, const Vector& MATOFRES, const NameList& names) {
  const int p = names.size();
  print_boxed_heading(out, result_heading("Matrix of Residuals"));
  write_free(out, {});
  print_named_packed_matrix(out, MATOFRES, p, decimals, names, names);
  write_free(out, {});
  double largest = 0.0;
  for (double r : MATOFRES) largest = std::max(largest, std::abs(r));
  write_formatted(out, "(1X,A40,F8.4)", {pad_to("Value of the maximum absolute residual =", 40), largest});
  write_free(out, {});
}

}  // namespace

void print_named_packed_matrix(std::ostream& unit, const Vector& x, int p, int d, const NameList& row_names,
                               const NameList& col_names) {
  double v = 0.0;
  for (int c = 1; c <= packed_size(p); ++c) v = std::max(v, std::abs(x(c)));
  // The 4 covers the sign and the decimal point with room to spare. A largest magnitude of 0.87
  // with d = 3 needs 0 + 3 + 4 = 7 and gets the minimum of 12; 12.5 with d = 8 gives 2 + 8 + 4 =
  // 14.
  const int w = std::max(12, integer_digits(v) + d + 4);
  std::string heading(11, ' ');
  for (int j = 1; j <= p; ++j) heading += format_A(right_adjusted(col_names(j)), w);
  unit << heading << '\n';
  for (int i = 1; i <= p; ++i) {
    std::string line = format_A(pad_name(row_names(i)), 11);
    for (int j = 1; j <= i; ++j) line += format_F(x(packed_index(i, j)), w, d);
    unit << line << '\n';
  }
}

namespace {

// Column k of the loadings: sqrt(γk) times eigenvector k of R - Psi, k = 1..m.
int unrotated_loadings(const Vector& R, const Vector& Psi, Matrix& loadings) {
  const int p = Psi.size();
  const int m = loadings.cols();
  Vector SMINDPSI = R;
  for (int i = 1; i <= p; ++i) SMINDPSI(packed_index(i, i)) -= Psi(i);
  Matrix U(p, p);
  unpack_vech_to_symmetric(SMINDPSI, p, U);
  Vector Gamma, e;
  householder_tridiagonalize(U, Gamma, e);
  // The loadings are still unwritten at this return; efa_print_results then sets them to zero.
  if (tridiagonal_ql_eigen(Gamma, e, U) != kConditionOk) return kNoConvergence;
  // The loop below takes the first m entries as the largest. Values and columns of U must be
  // reversed together, or each root would multiply the wrong eigenvector.
  reverse_vector(Gamma, p);
  reverse_columns(U, p);
  // A negative eigenvalue among the m largest contributes no common variance.
  for (int k = 1; k <= m; ++k) {
    const double root = std::sqrt(std::max(Gamma(k), 0.0));
    for (int i = 1; i <= p; ++i) loadings(i, k) = root * U(i, k);
  }
  return kConditionOk;
}

// s_i = sqrt(Σ Λik² + Ψi) into SCSDev; row i of Λ divided by s_i, Ψi by s_i².
// Returns whether any s_i lies outside [0.9999999, 1.0000001].
bool rescale_to_unit_diagonal(Matrix& loadings, Vector& Psi, Vector& SCSDev) {
  bool rescaled = false;
  for (int i = 1; i <= Psi.size(); ++i) {
    double s2 = 0.0;
    for (int k = 1; k <= loadings.cols(); ++k) s2 += loadings(i, k) * loadings(i, k);
    // s² is the reproduced diagonal element. With one loading of 0.6 and Psi 0.28, s² = 0.64 and s
    // = 0.8; the loading becomes 0.75 and Psi 0.4375, and 0.5625 + 0.4375 = 1.
    const double s = std::sqrt(s2 + Psi(i));
    SCSDev(i) = s;
    if (s < kUnitLow || s > kUnitHigh) rescaled = true;
    if (!(s > 0.0)) continue;  // nothing to rescale in an empty row
    for (int k = 1; k <= loadings.cols(); ++k) loadings(i, k) = loadings(i, k) / s;
    Psi(i) = Psi(i) / (s * s);
  }
  return rescaled;
}

// R_ij - Σ Λik Λjk below the diagonal, 0 on it, packed.
Vector residual_matrix(const Vector& R, const Matrix& loadings) {
  const int p = loadings.rows();
  Vector MATOFRES(packed_size(p), 0.0);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j < i; ++j) {
      double reproduced = 0.0;
      for (int k = 1; k <= loadings.cols(); ++k) reproduced += loadings(i, k) * loadings(j, k);
      MATOFRES(packed_index(i, j)) = R(packed_index(i, j)) - reproduced;
    }
  return MATOFRES;
}

// Every column with a negative sum changes sign (a zero sum stays).
void reflect_columns(Matrix& loadings) {
  // Changing the sign of a whole column leaves the products Λik Λjk as they were, so the
  // reproduced matrix and the residuals do not depend on this step.
  for (int k = 1; k <= loadings.cols(); ++k) {
    double sum = 0.0;
    for (int i = 1; i <= loadings.rows(); ++i) sum += loadings(i, k);
    if (sum < 0.0)
      for (int i = 1; i <= loadings.rows(); ++i) loadings(i, k) = -loadings(i, k);
  }
}

}  // namespace

int efa_print_results(int decimals, std::ostream& print_unit, const IntVector& options, const Vector& R,
                      const NameList& names, Matrix& loadings, Vector& Psi) {
  // Psi is rescaled only after this succeeds, so a failure leaves it as it came in.
  if (unrotated_loadings(R, Psi, loadings) != kConditionOk) {
    loadings.fill(0.0);
    return kNoConvergence;
  }
  const bool rescale = options(kRescaleSlot) == 1;
  Vector SCSDev(Psi.size(), 1.0);
  // The && leaves loadings and Psi unscaled when the option is off. With the option on, rescaled
  // is still false if no s_i falls outside the bounds; it decides only whether the note appears
  // under the loadings.
  const bool rescaled = rescale && rescale_to_unit_diagonal(loadings, Psi, SCSDev);
  const bool prints = !discards(print_unit);  // the residuals are only printed
  const bool residuals = options(kResidualsSlot) == kResidualsOption && rescale;
  const Vector MATOFRES = prints && residuals ? residual_matrix(R, loadings) : Vector();
  reflect_columns(loadings);
  if (!prints) return kConditionOk;
  // Slot 8 set to 3 brings the loadings table even without rescaling, whereas the residual table
  // needs both options.
  if (options(kResidualsSlot) == kResidualsOption || rescale)
    print_loadings(print_unit, decimals, loadings, names, rescaled);
  print_unique_variances(print_unit, Psi, names);
  if (rescale) print_scaled_deviations(print_unit, SCSDev);
  if (residuals) print_residuals(print_unit, decimals, MATOFRES, names);
  return kConditionOk;
}
