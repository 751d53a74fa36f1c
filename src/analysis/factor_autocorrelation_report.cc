/*
 * Lays out two lagged factor matrices side by side and measures how far a matrix lies from its
 * target. The printer builds its formats and header once, because they depend on nf and the names
 * but not on the lag, then reuses them for each block. The deviation search is independent of the
 * printer and shares no state with it.
 */
#include "analysis/factor_autocorrelation_report.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "util/cell_tables.h"
#include "util/fortran_format.h"
#include "util/report_headings.h"

namespace {

// Targets this close to kUnspecifiedTarget count as unspecified, so a marker with a small rounding
// error is still recognised.
constexpr double kSpecifiedTargetGap = 1e-9;

struct PhiLayouts {
  std::string title;
  std::string header;
  std::string row;
};

// The counts enter the layouts as text, so one format serves any nf.
PhiLayouts phi_layouts(int nf) {
  // Each half has a name column plus nf value columns, all 10 wide. With nf = 2 a half takes 30
  // characters, and after the 10X gap the right one starts in column 41, with its title at T40.
  const std::string halves = std::to_string(nf + 1);
  const std::string values = std::to_string(nf);
  const std::string tab = std::to_string(10 * (nf + 2));
  return {"('Lag',I2,' of TS-implied Phi',T" + tab + ",'Lag',I2,' of TS-free Phi')",
          "(" + halves + "(A8,2X),10X," + halves + "(A8,2X))",
          "(A8,2X," + values + "(F8.2,2X),10X,A8,2X," + values + "(F8.2,2X))"};
}

}  // namespace

std::string right_justified_name(const std::string& name) {
  const std::size_t last = name.find_last_not_of(' ');
  const std::string core = last == std::string::npos ? std::string() : name.substr(0, last + 1);
  return format_A(core, 8);
}

void print_implied_and_free_phi(std::ostream& unit, int nlags, int nlag, int nf, const NameList& names,
                                const LaggedArray& phi_implied, const LaggedArray& phi_free) {
  assert(nf >= 1 && nf <= 98 && names.size() >= nf);
  assert(phi_implied.max_lag() + 1 >= nlags && phi_free.max_lag() + 1 >= nlags);
  const PhiLayouts layout = phi_layouts(nf);
  // The leading blank item fills the A8 field above the row names; without it each heading would
  // shift one column left.
  std::vector<FormatItem> header{std::string(" ")};
  for (int j = 1; j <= nf; ++j) header.emplace_back(right_justified_name(names(j)));
  header.emplace_back(std::string(" "));
  for (int j = 1; j <= nf; ++j) header.emplace_back(right_justified_name(names(j)));
  for (int k = 1; k <= nlags; ++k) {
    const int lag = k - 1;
    write_formatted(unit, layout.title, {lag, lag}, Overflow::fit);
    write_formatted(unit, layout.header, header);
    for (int i = 1; i <= nf; ++i) {
      std::vector<FormatItem> row{names(i)};
      for (int j = 1; j <= nf; ++j) row.emplace_back(phi_implied(lag, i, j));
      row.emplace_back(names(i));
      for (int j = 1; j <= nf; ++j) row.emplace_back(phi_free(lag, i, j));
      write_formatted(unit, layout.row, row, Overflow::fit);
    }
    // Block k holds lag k - 1, so with nlag = 2 the dash line follows the third block. If nlags is
    // at most nlag, none is printed.
    if (k == nlag + 1) print_dash_line(unit);
    write_formatted(unit, "(/)", {});
  }
}

TargetDeviation max_abs_deviation_from_target(const Matrix& values, const Matrix* target) {
  assert(target == nullptr || (target->rows() == values.rows() && target->cols() == values.cols()));
  TargetDeviation d;
  d.max_dev = -std::numeric_limits<double>::max();
  for (int j = 1; j <= values.cols(); ++j)
    for (int i = 1; i <= values.rows(); ++i) {
      // The negated comparison also skips a NaN target, which a plain <= test would let through.
      if (target != nullptr && !(std::abs((*target)(i, j) - kUnspecifiedTarget) > kSpecifiedTargetGap)) continue;
      const double deviation = std::abs(target == nullptr ? values(i, j) : values(i, j) - (*target)(i, j));
      ++d.count;
      d.sum_sq += deviation * deviation;
      // A deviation that is not a number is the worst of all, and the first
      // counting cell is taken whatever it holds: with any counting cell the
      // position lies inside the matrix.
      if (d.count == 1 || deviation > d.max_dev || (std::isnan(deviation) && !std::isnan(d.max_dev))) {
        // The strict > keeps the earliest of tied cells. For deviations 0.1, NaN, 0.5 the NaN
        // replaces 0.1 and then stays, as 0.5 > NaN is false.
        d.max_dev = deviation;
        d.row = i;
        d.col = j;
      }
    }
  return d;
}
