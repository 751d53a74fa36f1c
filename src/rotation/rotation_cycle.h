#pragma once
// What the orthogonal and the oblique engines share within one cycle over
// the factor pairs: the two searches of one pair's parameter, the cycle's
// statistics and the lines of the iteration trace.
#include <iosfwd>
#include <limits>
#include <vector>

#include "rotation/rotation_line_search.h"

// Outcome of the search of one pair: the chosen parameter, the criterion
// value there, the line search's iteration count and status.
struct PairSearch {
  double t = 0.0;
  double value = 0.0;
  int count = 0;
  int status = 0;
};

// Grid phase: scores every grid point, brackets the best strict interior
// minimum (the later of equal ones) or, without one, extends a bracket from
// the better end, then runs the line search with tolerance 0.0005. With
// stop_on_failed_point, a failed grid evaluation writes
// "* Error: RotGetFVal failed!" to the console and stops the run. When every
// grid value is the same, the pair stays as it is: t = 0 with that value.
PairSearch grid_pair_search(const std::vector<double>& grid, const LineCriterion& f, bool stop_on_failed_point,
                            std::ostream& console);

// Bracketing phase: starts from the pair's previous parameter a and
// 0.618034 a (a + offset when the two are closer than 1e-10) and searches
// with the tolerance 0.01 |a|.
PairSearch resumed_pair_search(double previous_t, double offset, const LineCriterion& f, std::ostream& console);

// Statistics of one cycle, as the trace shows them.
struct CycleStatistics {
  double MaxDelta = 0.0;
  double MinDelta = 0.0;
  int BMax = 0;
  int BMin = 0;
  int settled_pairs = 0;  // pairs with |t| below the settling threshold 0.1

  CycleStatistics();
  void record(const PairSearch& search);
};

// Trace lines: the dash line, the head (dash line, column titles, dash
// line), one line per cycle, and the message that ends the grid phase.
void write_trace_dash_line(std::ostream& trace);
void write_trace_head(std::ostream& trace);
void write_trace_line(std::ostream& trace, int cycle, double FunVal, const CycleStatistics& stats);
void write_switch_message(std::ostream& trace);

// The two phases of both engines. Grid cycles run until two cycles have
// settled every pair, then bracketing cycles resume each pair from its
// previous parameter dx(n) until the largest change is within the tolerance;
// neither runs past cycle_limit. run_cycle(search) makes one cycle with the
// given pair search, advances cycle and returns the cycle's statistics.
template <typename RunCycle>
void run_rotation_phases(RunCycle&& run_cycle, const std::vector<double>& grid, bool stop_on_failed_point,
                         double offset, const std::vector<double>& dx, int pairs, const int& cycle,
                         int cycle_limit, double tolerance, std::ostream* trace, std::ostream& console) {
  int settled_cycles = 0;
  while (settled_cycles < 2 && cycle < cycle_limit) {
    const CycleStatistics stats = run_cycle([&](int, const LineCriterion& f) {
      return grid_pair_search(grid, f, stop_on_failed_point, console);
    });
    if (stats.settled_pairs == pairs) ++settled_cycles;
  }
  if (trace != nullptr) write_switch_message(*trace);
  double R = std::numeric_limits<double>::max();
  while (R > tolerance && cycle < cycle_limit) {
    const CycleStatistics stats = run_cycle([&](int n, const LineCriterion& f) {
      return resumed_pair_search(dx[static_cast<std::size_t>(n)], offset, f, console);
    });
    R = stats.MaxDelta;
  }
  if (trace != nullptr) write_trace_dash_line(*trace);
}
