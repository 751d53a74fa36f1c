#include "efa/efa_estimate.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "efa/efa_discrepancy.h"
#include "efa/efa_iterate.h"
#include "efa/efa_results.h"
#include "efa/packed_symmetric.h"
#include "util/fortran_format.h"
#include "util/matrix_helpers.h"
#include "util/report_headings.h"
#include "util/text_file.h"

namespace {

constexpr int kStartingPoints = 4;
constexpr double kHalfPsi = 0.5;

void print_smc_table(std::ostream& out, const Vector& SMC, const NameList& names) {
  print_boxed_heading(out, "SMCs");
  write_free(out, {});
  write_formatted(out, "(3X,A8,7X,A3)", {std::string("Variable"), std::string("SMC")});
  write_formatted(out, "(3X,A8,7X,A3)", {std::string("--------"), std::string("---")});
  for (int i = 1; i <= SMC.size(); ++i) write_formatted(out, "(3X,A8,6X,F8.3)", {pad_to(names(i), 8), SMC(i)});
  write_free(out, {});
}

// "Iteration Details for" in columns 1-21, m in 23-24, " Factors" in 25-32.
void print_iteration_heading(std::ostream& out, int m) {
  print_boxed_heading(out, "Iteration Details for " + fitted_I(m, 2) + " Factors");
  write_free(out, {});
}

// Psi for starting point k; false when it cannot be formed (SMC not finite).
bool starting_point(int k, const Vector& R, const Vector& SMC, int p, int m, Vector& Psi) {
  switch (k) {
    case 1: {
      const double shrink = 1.0 - static_cast<double>(m) / (2.0 * p);
      for (int i = 1; i <= p; ++i) Psi(i) = (1.0 - SMC(i)) * shrink;
      break;
    }
    case 2:
      for (int i = 1; i <= p; ++i) Psi(i) = 1.0 - SMC(i);
      break;
    case 3:
      Psi.fill(kHalfPsi);
      break;
    default:
      Psi = efa_sweep_start(R, p, m);
  }
  return all_finite(Psi);
}

void print_discrepancy_details(std::ostream& out, double F1, double F2) {
  print_boxed_heading(out, "Discrepancy Function Details");
  write_free(out, {});
  write_formatted(out, "(A4,F16.8)", {std::string("F1: "), F1}, Overflow::fit);
  write_formatted(out, "(A4,F16.8)", {std::string("F2: "), F2}, Overflow::fit);
  write_free(out, {});
}

// The largest |RDUP(r, c)|, r != c, over variables that are neither excluded
// nor used: columns outer, rows inner, strictly larger replaces. Returns
// false when no eligible element is non-zero.
bool find_pivot(const Matrix& RDUP, const std::vector<bool>& unusable, int& r_best, int& c_best) {
  const int p = RDUP.rows();
  double best = 0.0;
  for (int c = 1; c <= p; ++c)
    for (int r = 1; r <= p; ++r) {
      if (r == c || unusable[r] || unusable[c]) continue;
      if (std::abs(RDUP(r, c)) > best) {
        best = std::abs(RDUP(r, c));
        r_best = r;
        c_best = c;
      }
    }
  return best > 0.0;
}

// One pass of the sweep start without variable e (0: none): RDUP after
// sweeping up to m pivots, and the pivot variables in POSITION.
Matrix sweep_pass(const Vector& R, int p, int m, int e, IntVector& POSITION) {
  Matrix RDUP(p, p);
  unpack_vech_to_symmetric(R, p, RDUP);
  POSITION.assign(2 * m, 0);
  std::vector<bool> unusable(static_cast<std::size_t>(p) + 1, false);
  if (e != 0) unusable[e] = true;
  for (int d = 1; d <= m; ++d) {
    int r = 0, c = 0;
    // No eligible non-zero element: nothing more to sweep in this pass.
    if (!find_pivot(RDUP, unusable, r, c)) break;
    pivot_sweep(RDUP, p, r, c);
    POSITION(2 * d - 1) = r;
    POSITION(2 * d) = c;
    unusable[r] = unusable[c] = true;
  }
  return RDUP;
}

}  // namespace

Vector efa_sweep_start(const Vector& R, int p, int m) {
  Vector UniqVar(p, 0.0);
  IntVector SWEEPIN, POSITION;
  const Matrix RDUP = sweep_pass(R, p, m, 0, SWEEPIN);
  for (int i = 1; i <= p; ++i)
    if (std::find(SWEEPIN.begin(), SWEEPIN.end(), i) == SWEEPIN.end()) UniqVar(i) = std::max(RDUP(i, i), 0.0);
  for (int t = 1; t <= 2 * m; ++t) {
    const int e = SWEEPIN(t);
    if (e == 0) continue;  // pass 0 ran out of pivots
    const Matrix without_e = sweep_pass(R, p, m, e, POSITION);
    UniqVar(e) = std::max(without_e(e, e), 0.0);
  }
  return UniqVar;
}

int efa_estimate(int decimals, std::ostream& print_unit, bool trace, const IntVector& options, int iteration_limit,
                 double tolerance, const Vector& R, const Vector& SMC, Matrix& loadings, Vector& Psi,
                 const NameList& names, std::ostream& console) {
  const int p = SMC.size();
  const int m = loadings.cols();
  assert(options.size() == kOptionSlots && R.size() == packed_size(p) && loadings.rows() == p && names.size() >= p);
  const int method = options(kMethodSlot);
  Psi.assign(p, 0.0);
  if (!all_finite(R)) {
    loadings.fill(0.0);
    write_free(console, {std::string("* Error: the correlation matrix of the exploratory factor analysis is not finite")});
    return -1;
  }
  // The start values of a fit pass null_stream(): the tables and the
  // details, which only they would show, are then not made.
  const bool prints = !discards(print_unit);
  if (prints) print_smc_table(print_unit, SMC, names);
  int status = -1;
  for (int k = 1; k <= kStartingPoints && status == -1; ++k) {
    if (!starting_point(k, R, SMC, p, m, Psi)) continue;
    if (trace) print_iteration_heading(print_unit, m);
    status = efa_iterate(print_unit, trace, p, m, iteration_limit, method, tolerance, R, Psi);
  }
  if (prints) write_free(print_unit, {});
  double F1 = 0.0, F2 = 0.0;
  const bool details = prints && options(kDetailsSlot) == 1 && method >= kOlsMethod;
  if (details) efa_discrepancy_details(p, m, R, Psi, F1, F2);
  if (efa_print_results(decimals, print_unit, options, R, names, loadings, Psi) != 0) {
    write_free(console, {std::string("* Error: the exploratory factor analysis found no eigenvalues of R - Psi")});
    return -1;
  }
  if (details) print_discrepancy_details(print_unit, F1, F2);
  return status;
}
