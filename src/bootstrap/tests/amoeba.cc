#include "bootstrap/tests/amoeba.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "bootstrap/tests/array_utilities.h"
#include "util/fortran_format.h"

namespace bootstrap {

namespace {

constexpr double kTiny = 1e-10;

// A value that is not finite (an infinite density at the end of a gamma or
// beta support makes the objective -Inf) counts as a failed evaluation,
// worse than every point evaluated, so that no such vertex is kept as best.
double counted(double f) { return std::isfinite(f) ? f : std::numeric_limits<double>::max(); }

struct Simplex {
  SmoothingModel& model;
  Matrix& p;
  Vector& y;
  Vector psum;
  int d;
  std::ostream& report;
  std::ostream& console;

  void sum_columns() {
    psum.assign(d, 0.0);
    for (int j = 1; j <= d; ++j) {
      for (int i = 1; i <= d + 1; ++i) psum(j) += p(i, j);
    }
  }

  Vector vertex(int i) const {
    Vector v(d);
    for (int j = 1; j <= d; ++j) v(j) = p(i, j);
    return v;
  }

  // The point on the line through the worst vertex and the centroid of the
  // others at factor fac; it replaces the worst vertex when it is better.
  double simplex_trial_point(int ihi, double fac) {
    const double fac1 = (1.0 - fac) / d;
    const double fac2 = fac1 - fac;
    Vector ptry(d);
    for (int j = 1; j <= d; ++j) ptry(j) = psum(j) * fac1 - p(ihi, j) * fac2;
    const double f = model.smoothing_objective(ptry);
    write_trial(f, ptry);
    const double ytry = counted(f);
    if (ytry < y(ihi)) {
      y(ihi) = ytry;
      for (int j = 1; j <= d; ++j) {
        psum(j) = psum(j) - p(ihi, j) + ptry(j);
        p(ihi, j) = ptry(j);
      }
    }
    return ytry;
  }

  // The console and the report, which people read, name a value that is
  // not finite instead of printing it.
  void write_trial(double ytry, const Vector& ptry) {
    if (std::isfinite(ytry)) write_free(console, {std::string("funcval = "), ytry});
    else write_free(console, {std::string("funcval = "), std::string("not finite")});
    std::vector<FormatItem> items{std::string("funcval = ")};
    if (std::isfinite(ytry)) items.emplace_back(format_E(ytry, 15, 8));
    else items.emplace_back(format_A("not finite", 15));
    items.emplace_back(std::string("Parameters"));
    for (int j = 1; j <= d; ++j) items.emplace_back(ptry(j));
    write_formatted(report, "(A15,A15,A15," + std::to_string(d) + "E15.8)", items);
  }

  // Every vertex halfway towards the best one.
  void shrink_towards(int ilo, int& evaluations) {
    for (int i = 1; i <= d + 1; ++i) {
      for (int j = 1; j <= d; ++j) p(i, j) = 0.5 * (p(i, j) + p(ilo, j));
    }
    for (int i = 1; i <= d + 1; ++i) {
      if (i != ilo) y(i) = counted(model.smoothing_objective(vertex(i)));
    }
    evaluations += d;
    sum_columns();
  }

  void best_to_first_row(int ilo) {
    swap_reals(y(1), y(ilo));
    swap_real_vectors(row_of(p, 1), row_of(p, ilo));
  }
};

}  // namespace

void amoeba(SmoothingModel& model, Matrix& p, Vector& y, double ftol, int& evaluations, std::ostream& report,
            std::ostream& console) {
  const int d = assert_eq3(p.cols(), p.rows() - 1, y.size() - 1, "amoeba", console);
  Simplex s{model, p, y, Vector(), d, report, console};
  s.sum_columns();
  for (int i = 1; i <= d + 1; ++i) y(i) = counted(y(i));
  evaluations = 0;
  for (;;) {
    const int ilo = index_of_min_real(view_of(y));
    const int ihi = index_of_max_real(view_of(y));
    // The next-worst vertex: the worst value stands in for a moment as the best.
    const double worst = y(ihi);
    y(ihi) = y(ilo);
    const int inhi = index_of_max_real(view_of(y));
    y(ihi) = worst;
    const double rtol = 2.0 * std::abs(y(ihi) - y(ilo)) / (std::abs(y(ihi)) + std::abs(y(ilo)) + kTiny);
    if (rtol < ftol) {
      s.best_to_first_row(ilo);
      return;
    }
    if (evaluations >= kSimplexEvaluationLimit) {
      // Never a stopped run: the best vertex found starts the Newton stage.
      s.best_to_first_row(ilo);
      write_free(report, {std::string("ITMAX exceeded in amoeba: the best vertex found is kept")});
      return;
    }
    double ytry = s.simplex_trial_point(ihi, -1.0);
    ++evaluations;
    if (ytry <= y(ilo)) {
      s.simplex_trial_point(ihi, 2.0);
      ++evaluations;
    } else if (ytry >= y(inhi)) {
      const double ysave = y(ihi);
      ytry = s.simplex_trial_point(ihi, 0.5);
      ++evaluations;
      if (ytry >= ysave) s.shrink_towards(ilo, evaluations);
    }
  }
}

}  // namespace bootstrap
