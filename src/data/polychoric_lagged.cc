/*
 * Estimates a polychoric correlation for the variable pairs of a categorical series at lag 0 and
 * at each lag up to R.max_lag(). The codes are read from a stream or passed in as a matrix, and
 * both entry points meet in one driver. For each pair a lagged contingency table is built, fitted,
 * and refitted with stabilisation if the estimate is extreme. Lag 0 fills one triangle and mirrors
 * it, and is also the source of the optional thresholds in T; higher lags fill the whole matrix.
 * Warnings and progress go to separate streams.
 */
#include "data/polychoric_lagged.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <vector>

#include "data/contingency_table.h"
#include "data/polychoric_pair.h"
#include "util/fortran_format.h"
#include "util/text_file.h"

namespace {

constexpr double kRefitLimit = 0.99;
constexpr int kMaxTries = 2;

void write_progress(std::ostream& console, int lag) {
  console << "  Calculating polychoric correlations for lag " << fitted_I(lag, 2) << '\n';
}

// The note on stabilised pairs: its two heading lines at most once per call,
// then one line per lag that had such pairs.
class StabilisationNote {
 public:
  // Keeps a reference, so the stream must outlive the note. One object has to serve all lags of a
  // call, since the heading flag lives in it.
  explicit StabilisationNote(std::ostream& out) : out(out) {}

  void report(int lag, int counted, int pairs) {
    if (counted == 0) return;
    if (!heading_written) {
      out << "Warning: Stabilization of polychoric coefficient by adding a constant to" << '\n';
      out << "all cells of the contingency table was neccessary in : " << '\n';
      heading_written = true;
    }
    out << "Lag " << fitted_I(lag, 2) << ":" << fitted_I(counted, 4) << " out of " << fitted_I(pairs, 4)
        << " cases" << '\n';
  }

 private:
  std::ostream& out;
  bool heading_written = false;
};

// A search that did not converge still counts as giving thresholds; the three degenerate outcomes
// do not.
bool gives_thresholds(int status) {
  return status != kZeroVariance && status != kPerfectNegative && status != kPerfectPositive;
}

struct PairOutcome {
  double r = 0.0;
  int status = kPolychoricOk;
  bool counted = false;  // refitted with the stabilising constant
  ThresholdSlots row_thresholds{};
  ThresholdSlots column_thresholds{};
};

// The retry loop: a second try with the stabilising constant when the first
// estimate reaches 0.99 in absolute value (a failed search is not retried).
PairOutcome fit_pair(const IntMatrix& twoway, int nrow, int ncol) {
  PairOutcome o;
  for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
    o.status = polychoric_pair(twoway, nrow, ncol, attempt == 2, o.r, o.row_thresholds, o.column_thresholds);
    // The test looks at the size of r, so a first try at 0.995 is marked as counted and fitted
    // again. The second result is kept whatever it is, even if it is still 0.99 or more.
    if (std::abs(o.r) < kRefitLimit || o.status == kSearchNotConverged) break;
    if (attempt == 1) o.counted = true;
  }
  return o;
}

// Table of variable a (current occasion) against variable b (lag occasions
// earlier), then its estimate; the warning line for a degenerate pair.
PairOutcome estimate_pair(const IntMatrix& datamatrix, const IntVector& sizevector, const NameList& names,
                          int lag, int a, int b, std::ostream& warnings) {
  // The table must span max - min + 1 categories per variable, because build_contingency_table
  // asserts that size. Afterwards the leading nrow x ncol block alone is meaningful, so both
  // counts must travel with the table.
  IntMatrix twoway(sizevector(a), sizevector(b));
  int nrow = 0;
  int ncol = 0;
  build_contingency_table(variable_codes(datamatrix, a), variable_codes(datamatrix, b), lag, twoway, nrow, ncol);
  const PairOutcome o = fit_pair(twoway, nrow, ncol);
  if (!gives_thresholds(o.status)) report_pair_warning(warnings, lag, names(a), names(b), o.status);
  return o;
}

// Writes every slot of the row, so a later call for the same variable replaces the earlier
// thresholds completely. Slots count from 0, columns of T from 1.
void store_thresholds(const ThresholdSlots& slots, int v, Matrix& T) {
  for (int k = 0; k < kThresholdSlots; ++k) T(v, k + 1) = slots[static_cast<std::size_t>(k)];
}

// Thresholds of variable v from its own margin over all cases, the empty
// categories left out: what a lag-0 pair without stabilisation gives.
ThresholdSlots thresholds_of_own_margin(const IntMatrix& datamatrix, const IntVector& sizevector, int v) {
  // Needs at least one case, and sizevector(v) must be the spread of these same codes, or code -
  // lowest would index outside counts.
  const std::span<const int> x = variable_codes(datamatrix, v);
  int lowest = x[0];
  for (const int code : x) lowest = std::min(lowest, code);
  std::vector<double> counts(static_cast<std::size_t>(sizevector(v)), 0.0);
  for (const int code : x) counts[static_cast<std::size_t>(code - lowest)] += 1.0;
  // Codes 1, 1, 3 give counts 2, 0, 1 and hence a margin of 2, 1, matching the removal of empty
  // categories in the pair tables.
  std::vector<double> nonempty;
  for (const double n : counts) {
    if (n > 0.0) nonempty.push_back(n);
  }
  // A table of one column has these counts as its row totals, so the row thresholds are the ones
  // wanted and thresholdc is discarded.
  Matrix margin(static_cast<int>(nonempty.size()), 1);
  for (int i = 1; i <= margin.rows(); ++i) margin(i, 1) = nonempty[static_cast<std::size_t>(i) - 1];
  std::vector<double> thresholdr;
  std::vector<double> thresholdc;
  thresholds_from_margins(margin, thresholdr, thresholdc);
  ThresholdSlots slots{};
  std::copy(thresholdr.begin(), thresholdr.end(), slots.begin());
  return slots;
}

void lag_zero(const IntMatrix& datamatrix, const IntVector& sizevector, const NameList& names,
              std::ostream& warnings, StabilisationNote& note, LaggedArray& R, Matrix* T) {
  const int p = datamatrix.cols();
  // Indexed by variable number, so element 0 is unused.
  std::vector<bool> has_thresholds(static_cast<std::size_t>(p) + 1, false);
  int counted = 0;
  for (int a = 1; a <= p; ++a) {
    for (int b = 1; b <= a - 1; ++b) {
      const PairOutcome o = estimate_pair(datamatrix, sizevector, names, 0, a, b, warnings);
      R(0, a, b) = o.r;
      if (o.counted) ++counted;
      // A degenerate pair brings no thresholds and must not wipe those an
      // earlier pair stored for either variable.
      if (T != nullptr && gives_thresholds(o.status)) {
        // With several usable pairs for a variable, the last one in loop order determines its row
        // of T.
        store_thresholds(o.row_thresholds, a, *T);
        store_thresholds(o.column_thresholds, b, *T);
        has_thresholds[static_cast<std::size_t>(a)] = true;
        has_thresholds[static_cast<std::size_t>(b)] = true;
      }
    }
  }
  note.report(0, counted, p * (p - 1) / 2);
  // Runs after the pair loops because it copies the finished lower triangle. The diagonal is set
  // to 1 without any fit.
  for (int b = 1; b <= p; ++b) {
    for (int a = 1; a < b; ++a) R(0, a, b) = R(0, b, a);
    R(0, b, b) = 1.0;
  }
  if (T == nullptr) return;
  // Reached by a variable whose pairs were all degenerate, and by the single variable when p = 1
  // and there are no pairs.
  for (int v = 1; v <= p; ++v) {
    if (!has_thresholds[static_cast<std::size_t>(v)])
      store_thresholds(thresholds_of_own_margin(datamatrix, sizevector, v), v, *T);
  }
}

void lag_above_zero(const IntMatrix& datamatrix, const IntVector& sizevector, const NameList& names,
                    int lag, std::ostream& warnings, StabilisationNote& note, LaggedArray& R) {
  const int p = datamatrix.cols();
  int counted = 0;
  for (int a = 1; a <= p; ++a) {
    // All p x p pairs are fitted: a now against b earlier differs from b now against a earlier,
    // and a = b is the variable against its own past.
    for (int b = 1; b <= p; ++b) {
      const PairOutcome o = estimate_pair(datamatrix, sizevector, names, lag, a, b, warnings);
      R(lag, a, b) = o.r;
      if (o.counted) ++counted;
    }
  }
  note.report(lag, counted, p * p);
}

void polychoric_lagged_matrices(const IntMatrix& datamatrix, const IntVector& sizevector,
                                const NameList& names, std::ostream& warnings, std::ostream& console,
                                LaggedArray& R, Matrix* T) {
  const int p = datamatrix.cols();
  assert(R.rows() == p && R.cols() == p && names.size() >= p);
  // Sizes and clears T before lag 0 stores into it. R, by contrast, must arrive allocated, and its
  // max_lag() sets how many lags are computed.
  if (T != nullptr) T->assign(p, kThresholdSlots, 0.0);
  StabilisationNote note(warnings);
  write_progress(console, 0);
  lag_zero(datamatrix, sizevector, names, warnings, note, R, T);
  for (int lag = 1; lag <= R.max_lag(); ++lag) {
    write_progress(console, lag);
    lag_above_zero(datamatrix, sizevector, names, lag, warnings, note, R);
  }
}

const char* pair_message(int status) {
  switch (status) {
    case kZeroVariance:
      return "One of the variables have zero variance.";
    case kPerfectNegative:
      return "Product Moment Cor. = -1.00 = Polychoric Cor.";
    case kPerfectPositive:
      return "Product Moment Cor. = 1.00 = Polychoric Cor.";
    default:
      return "";
  }
}

}  // namespace

void report_pair_warning(std::ostream& out, int lag, const std::string& name_a, const std::string& name_b,
                         int status) {
  // With names of up to 8 characters the label takes 4 + 3 + 22 + 8 + 5 + 8 = 50 characters.
  // Padding it to 55 and printing it 60 wide makes the messages line up.
  const std::string pair = pad_to("Lag " + fitted_I(lag, 3) + "  Correlation between " + pad_to(name_a, 8) +
                                      " and " + pad_to(name_b, 8),
                                  55);
  out << "Warning:" << format_A(pair, 60) << pad_to(pair_message(status), 70) << '\n';
}

void polychoric_from_file(std::istream& input_unit, std::ostream& report_unit, std::ostream& console, int nt,
                          int p, const NameList& names, const CategoryBlockLabel& label, LaggedArray& R,
                          Matrix* T) {
  IntMatrix datamatrix;
  IntVector sizevector;
  // Fills both the codes and their spreads. On unreadable data it throws FatalStop, at which point
  // R and T are still untouched.
  read_raw_data(input_unit, report_unit, console, nt, p, label, datamatrix, sizevector);
  polychoric_lagged_matrices(datamatrix, sizevector, names, report_unit, console, R, T);
}

void polychoric_from_sample(std::ostream& console, const IntMatrix& codes, const NameList& names,
                            LaggedArray& R, Matrix* T) {
  IntVector sizevector(codes.cols());
  for (int v = 1; v <= codes.cols(); ++v) {
    const long long spread = code_spread(codes, v);
    // The category limit is a precondition for the caller here, whereas the reading path reports a
    // spread that is too large as an input error.
    assert(spread <= kMaxCategories);
    sizevector(v) = static_cast<int>(spread);
  }
  // Pair warnings and the stabilisation note are dropped through the null stream, but the progress
  // lines still reach the console.
  polychoric_lagged_matrices(codes, sizevector, names, null_stream(), console, R, T);
}
