/*
 * Finds the parameter t of one factor pair, then gathers and prints what a cycle over the pairs
 * produced. Both pair searches prepare a bracket and hand it to line_search, which packs the Brent
 * result into a PairSearch. The grid search starts from fixed points, while the resumed one starts
 * from the pair's previous t. CycleStatistics takes in these results, and its settled_pairs and
 * MaxDelta decide when run_rotation_phases leaves each phase.
 */
#include "rotation/rotation_cycle.h"

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

constexpr double kGridTolerance = 0.0005;
constexpr double kSettlingThreshold = 0.1;
constexpr double kBracketFactor = 0.618034;
constexpr double kRelativeTolerance = 0.01;
constexpr double kMinimumBracketWidth = 1e-10;

// tol, b and f_b are copies that the Brent search overwrites, so the caller's bracket stays
// unchanged. With status 1, t and value are still the bracket's middle point.
PairSearch line_search(double tol, double a, double b, double c, double f_b, const LineCriterion& f,
                       std::ostream& console) {
  PairSearch search;
  brent_rotation_minimum(tol, a, b, c, f_b, search.count, f, search.status, console);
  search.t = b;
  search.value = f_b;
  return search;
}

}  // namespace

PairSearch grid_pair_search(const std::vector<double>& grid, const LineCriterion& f, bool stop_on_failed_point,
                            std::ostream& console) {
  const int n = static_cast<int>(grid.size());
  std::vector<double> values(grid.size());
  for (int i = 0; i < n; ++i) {
    int flag = 0;
    values[i] = f(grid[i], flag);
    if (stop_on_failed_point && flag != 0) {
      stop_with_lines(console, free_format_line({std::string("* Error: RotGetFVal failed!")}));
    }
  }
  // A criterion that no parameter of this pair changes gives no reason to
  // move: the pair is left as it is (and counts as settled) instead of being
  // sent along the flat line to wherever a bracketing gives up.
  bool flat = true;
  // The comparison is exact, and a NaN makes it false, so a line with a NaN is not taken as flat.
  for (int i = 1; i < n; ++i) flat = flat && values[i] == values[0];
  if (flat) return PairSearch{0.0, values[0], 1, 0};
  // The smallest strict interior minimum; "<=" lets the later of equal ones win.
  int N = -1;
  for (int i = 1; i < n - 1; ++i) {
    // Both sides must be strictly higher. Values 3, 1, 1, 3 therefore have no interior minimum,
    // and the search goes to the upper end, which wins the tie of 3 with 3.
    if (!(values[i] < values[i - 1] && values[i] < values[i + 1])) continue;
    if (N < 0 || values[i] <= values[N]) N = i;
  }
  double a = 0.0, b = 0.0, c = 0.0, f_b = 0.0;
  if (N >= 0) {
    a = grid[N - 1];
    b = grid[N];
    c = grid[N + 1];
    f_b = values[N];
  } else {
    if (values[n - 1] <= values[0]) {
      a = grid[n - 2];
      b = grid[n - 1];
    } else {
      a = grid[0];
      b = grid[1];
    }
    bracket_rotation_minimum(a, b, c, f_b, f);
  }
  return line_search(kGridTolerance, a, b, c, f_b, f, console);
}

PairSearch resumed_pair_search(double previous_t, double offset, const LineCriterion& f, std::ostream& console) {
  double a = previous_t;
  double b = kBracketFactor * a;
  const double tol = kRelativeTolerance * std::abs(a);
  // The gap is 0.381966 |a|, which vanishes for a pair left at t = 0; the offset then gives the
  // bracketing a direction to walk in. For a = 0.5 the gap is wide enough and b stays 0.309017,
  // with tolerance 0.005.
  if (std::abs(b - a) < kMinimumBracketWidth) b = a + offset;
  double c = 0.0, f_b = 0.0;
  bracket_rotation_minimum(a, b, c, f_b, f);
  return line_search(tol, a, b, c, f_b, f, console);
}

// Both minima start at the largest value of their type so that the first recorded pair replaces
// them. An untouched BMin also tells write_trace_line that the cycle had no pair.
CycleStatistics::CycleStatistics() : MinDelta(std::numeric_limits<double>::max()), BMin(INT_MAX) {}

void CycleStatistics::record(const PairSearch& search) {
  const double delta = std::abs(search.t);
  if (delta > MaxDelta) MaxDelta = delta;
  if (delta < MinDelta) MinDelta = delta;
  if (search.count > BMax) BMax = search.count;
  if (search.count < BMin) BMin = search.count;
  if (delta < kSettlingThreshold) ++settled_pairs;
}

void write_trace_dash_line(std::ostream& trace) { write_free(trace, {std::string(66, '-')}); }

void write_trace_head(std::ostream& trace) {
  write_trace_dash_line(trace);
  write_formatted(trace, "(A6,3A16,2A6)",
                  {std::string("Cycle"), std::string("FunVal"), std::string("MinDelta"), std::string("MaxDelta"),
                   std::string("BMin"), std::string("BMax")});
  write_trace_dash_line(trace);
}

// A cycle without pairs has no smallest change and no fewest brackets:
// their fields show asterisks.
void write_trace_line(std::ostream& trace, int cycle, double FunVal, const CycleStatistics& stats) {
  const bool no_pair = stats.BMin == INT_MAX;
  const std::string MinDelta = no_pair ? std::string(16, '*') : fitted_F(stats.MinDelta, 16, 12);
  const std::string BMin = no_pair ? std::string(6, '*') : fitted_I(stats.BMin, 6);
  // The two minima go through A fields because they may be asterisks. The widths add up to 6 + 3 ×
  // 16 + 2 × 6 = 66, the length of the dash line.
  write_formatted(trace, "(I6,F16.12,A,F16.12,A,I6)", {cycle, FunVal, MinDelta, stats.MaxDelta, BMin, stats.BMax},
                  Overflow::fit);
}

void write_switch_message(std::ostream& trace) {
  write_trace_dash_line(trace);
  write_free(trace, {std::string("      Switched to Minimum Bracketing Procedure...")});
  write_trace_dash_line(trace);
}
