#include "analysis/saddle_point_check.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "analysis/lagged_data.h"
#include "analysis/weighted_ssr.h"
#include "efa/symmetric_eigen.h"
#include "util/matrix_helpers.h"
#include "util/text_file.h"

namespace {

inline constexpr double kBoundTolerance = 5e-7;  // STPCON moves a parameter this close to a bound onto it
// Forward differences of the gradient: their error, h/2 times the third
// derivative, stays below 1e-4 of the curvatures that count even beside a
// unit root, where the derivatives grow like powers of 1 / (1 - |AR weight|)
// (central differences at 1e-7 agree to four digits on such fits), and the
// rounding of the gradient's terms, about 1e-16 / h, below 1e-7.
inline constexpr double kDifferenceStep = 1e-8;
// A negative curvature smaller than this share of the largest diagonal
// curvature is taken for the error of the differences; the search below
// decides the rest.
inline constexpr double kCurvatureTolerance = 1e-7;
// A descent must lower F by this share of F: far more than the distance of a
// converged point from its minimum (residual cosines below 1e-4 leave about
// 1e-8 of F) and than rounding, so that no minimum is ever left.
inline constexpr double kDescentFraction = 1e-6;
inline constexpr double kFirstStep = 0.5;  // the largest move of a parameter along the direction
inline constexpr int kStepDoublings = 6;
inline constexpr int kRestoreSteps = 30;
inline constexpr double kRestoreTolerance = 1e-12;

LdlNoteChannel silent_notes() {
  return LdlNoteChannel{0, null_stream(), null_stream()};
}

template <typename Codes>
void add_positions(const Codes& fix, std::vector<int>& positions) {
  for (int e = 0; e < fix.size(); ++e) {
    const int code = fix.data()[e];
    if (code == 0) continue;
    const int position = code - kFirstCode;
    if (std::find(positions.begin(), positions.end(), position) == positions.end()) positions.push_back(position);
  }
}

double largest_magnitude(const Vector& v) {
  double largest = 0.0;
  for (int i = 1; i <= v.size(); ++i) largest = std::max(largest, std::abs(v(i)));
  return largest;
}

}  // namespace

SaddlePointCheck::SaddlePointCheck(EstimationEngine& model_engine, const ModelSpecification& model,
                                   ModelFitState& state)
    : engine(model_engine), spec(model), fit(state) {}

std::optional<SaddleDescent> SaddlePointCheck::descent_from(const Vector& x, const IntVector& INB,
                                                            const Vector& Plo, const Vector& Pup,
                                                            const GaussNewtonData& data) {
  npar = x.size();
  const int r = std::max(spec.nar, spec.nma);
  nc = spec.nf + r * spec.nf * (r * spec.nf + 1) / 2;
  weight = &data.weight;
  Tsigma = &data.Tsigma;
  nsub = static_cast<int>(data.Tsigma.size());
  const int L = data.weight.size() - 1;
  observed_mean = pool_individuals(data.Tsigma, L);
  constraints.assign(npar + 1, nc, 0.0);
  cell_weight.assign(observed_mean.size(), 0.0);
  for (int c = 0; c < observed_mean.size(); ++c) cell_weight(c + 1) = data.weight(c % (L + 1) + 1);

  if (!classify_parameters(x, Plo, Pup)) return std::nullopt;
  const double F = fit_value_at(x);
  Vector g, at_x;
  evaluate_gradient(x, g);
  const int n = static_cast<int>(coordinates.size());
  Matrix M(n, n, 0.0);
  exact_columns(M);
  if (!std::isfinite(F) || !all_finite(g) || !tangent_directions(g, at_x) ||
      !difference_columns(x, Plo, Pup, at_x, M))
    return std::nullopt;
  // The gradient of F along the surface in the coordinates of parameters
  // that the last step left out as redundant, which the residual cosines do
  // not test; in the others it is as small as convergence leaves it.
  Vector slopes(n, 0.0);
  for (int i = 1; i <= n; ++i) {
    if (INB(coordinates[i - 1]) != kStpconRedundant) continue;
    for (int t = 1; t <= npar; ++t) slopes(i) += Z(t, i) * at_x(t);
  }
  const std::optional<DescentDirection> way =
      clearly_positive_definite(M) ? newton_direction(M, slopes, F) : negative_curvature_direction(M, slopes);
  if (!way) return std::nullopt;
  return search_descent(x, Plo, Pup, *way, F);
}

// At a positive definite curvature: the step to the minimum of the quadratic
// model, when the decrease it promises counts.
std::optional<DescentDirection> SaddlePointCheck::newton_direction(const Matrix& M, const Vector& slopes,
                                                                    double F) const {
  const int n = M.rows();
  Matrix rhs(n, 1), step;
  for (int i = 1; i <= n; ++i) rhs(i, 1) = -slopes(i);
  if (solve_linear_system_multi_rhs(n, 1, M, step, rhs) != kConditionOk) return std::nullopt;
  double promised = 0.0, length = 0.0;
  for (int i = 1; i <= n; ++i) {
    promised -= 0.5 * slopes(i) * step(i, 1);
    length += step(i, 1) * step(i, 1);
  }
  if (!(promised >= kDescentFraction * F) || length == 0.0) return std::nullopt;
  Vector y(n);
  for (int i = 1; i <= n; ++i) y(i) = step(i, 1) / std::sqrt(length);
  return direction_with_model(M, slopes, y);
}

// Otherwise the eigenvector of the most negative curvature, turned downhill.
std::optional<DescentDirection> SaddlePointCheck::negative_curvature_direction(const Matrix& M,
                                                                               const Vector& slopes) const {
  const int n = M.rows();
  Matrix vectors = M;
  Vector d, e;
  householder_tridiagonalize(vectors, d, e);
  if (tridiagonal_ql_eigen(d, e, vectors) != kConditionOk || !(d(1) < 0.0)) return std::nullopt;
  Vector y(n);
  double slope = 0.0;
  for (int i = 1; i <= n; ++i) {
    y(i) = vectors(i, 1);
    slope += slopes(i) * y(i);
  }
  if (slope > 0.0)
    for (int i = 1; i <= n; ++i) y(i) = -y(i);
  return direction_with_model(M, slopes, y);
}

DescentDirection SaddlePointCheck::direction_with_model(const Matrix& M, const Vector& slopes,
                                                        const Vector& y) const {
  const int n = M.rows();
  DescentDirection way{Vector(npar, 0.0), 0.0, 0.0};
  for (int i = 1; i <= n; ++i) {
    way.slope += slopes(i) * y(i);
    for (int j = 1; j <= n; ++j) way.curvature += y(i) * M(i, j) * y(j);
    for (int t = 1; t <= npar; ++t) way.direction(t) += y(i) * Z(t, i);
  }
  return way;
}

// The LDL' parts of Psi and Theta are the dependent coordinates; every other
// free parameter off its bounds is a coordinate of the surface.
bool SaddlePointCheck::classify_parameters(const Vector& x, const Vector& Plo, const Vector& Pup) {
  dependent.clear();
  add_positions(spec.dpsifix, dependent);
  add_positions(spec.dthetafix, dependent);
  add_positions(spec.kthetafix, dependent);
  if (static_cast<int>(dependent.size()) != nc) return false;
  std::vector<int> exact_positions;
  add_positions(spec.loadfix, exact_positions);
  add_positions(spec.epsfix, exact_positions);
  coordinates.clear();
  exact.clear();
  for (int t = 1; t <= npar; ++t) {
    if (std::find(dependent.begin(), dependent.end(), t) != dependent.end()) continue;
    if (x(t) - Plo(t) <= kBoundTolerance || Pup(t) - x(t) <= kBoundTolerance) continue;
    coordinates.push_back(t);
    exact.push_back(std::find(exact_positions.begin(), exact_positions.end(), t) != exact_positions.end());
  }
  return !coordinates.empty();
}

// gradient := dF/dpara at x, F = sum_s sum_l w(l) sum_ij (S_s - Sigma)(l; i, j)^2,
// with the implied matrices, Jacobian and constraints of x left in place.
void SaddlePointCheck::evaluate_gradient(const Vector& x, Vector& gradient) {
  engine.unpack_free_parameters(x);
  engine.implied_lagged_matrices(silent_notes(), &implied);
  engine.implied_jacobian();
  engine.constraint_values_and_jacobian(constraints);
  // The lagged arrays share one layout, so every sum runs over their
  // elements in storage order.
  const int cells = implied.size();
  weighted_residual.assign(cells, 0.0);
  const double* w = cell_weight.data();
  double* e = weighted_residual.data();
  for (int c = 0; c < cells; ++c) e[c] = w[c] * nsub * (observed_mean.data()[c] - implied.data()[c]);
  gradient.assign(npar, 0.0);
  for (int q = 1; q <= npar; ++q) {
    const double* J = fit.whole_derivative(q).data();
    double sum = 0.0;
    for (int c = 0; c < cells; ++c) sum += J[c] * e[c];
    gradient(q) = -2.0 * sum;
  }
}

// The gradient of F - lambda' c at x, with the multipliers found at the point
// tested (the constraint derivatives are those of the implied values).
void SaddlePointCheck::lagrangian_gradient(const Vector& x, Vector& gradient) {
  evaluate_gradient(x, gradient);
  subtract_constraint_forces(gradient);
}

// gradient -= C lambda, C the constraint derivatives of the last evaluated point.
void SaddlePointCheck::subtract_constraint_forces(Vector& gradient) const {
  for (int t = 1; t <= npar; ++t)
    for (int k = 1; k <= nc; ++k) gradient(t) -= constraints(t, k) * lambda(k);
}

double SaddlePointCheck::fit_value_at(const Vector& x) {
  engine.unpack_free_parameters(x);
  engine.implied_lagged_matrices(silent_notes(), &implied);
  return weighted_sum_of_squared_residuals(*Tsigma, implied, *weight, 0, null_stream(), last_individual,
                                           weighted_squares);
}

// With C the constraint derivatives of x (one column per constraint) and Cv
// their rows of the dependent coordinates: the multipliers solve Cv lambda =
// the gradient's dependent part, and the tangent vector of coordinate i moves
// the dependent coordinates by dv, Cv' dv = -(row i of C)'. lagrangian :=
// g - C lambda, the gradient of the Lagrangian at x.
bool SaddlePointCheck::tangent_directions(const Vector& g, Vector& lagrangian) {
  const int n = static_cast<int>(coordinates.size());
  Matrix Cv(nc, nc), CvT(nc, nc), gv(nc, 1), rows(nc, n);
  for (int m = 1; m <= nc; ++m) {
    gv(m, 1) = g(dependent[m - 1]);
    for (int k = 1; k <= nc; ++k) {
      Cv(m, k) = constraints(dependent[m - 1], k);
      CvT(k, m) = Cv(m, k);
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= nc; ++k) rows(k, i) = -constraints(coordinates[i - 1], k);
  Matrix multipliers, dv;
  if (solve_linear_system_multi_rhs(nc, 1, Cv, multipliers, gv) != kConditionOk) return false;
  if (solve_linear_system_multi_rhs(nc, n, CvT, dv, rows) != kConditionOk) return false;
  lambda.assign(nc, 0.0);
  for (int k = 1; k <= nc; ++k) lambda(k) = multipliers(k, 1);
  Z.assign(npar, n, 0.0);
  for (int i = 1; i <= n; ++i) {
    Z(coordinates[i - 1], i) = 1.0;
    for (int m = 1; m <= nc; ++m) Z(dependent[m - 1], i) = dv(m, i);
  }
  lagrangian = g;
  subtract_constraint_forces(lagrangian);
  return true;
}

// M(j, k) for loadings and unique variances j, k: the Hessian of F itself,
// since the constraints involve neither: 2 NSUB J'WJ, less twice the
// residuals weighted by the second derivatives of Sigma(l) = Lambda Phi(l)
// Lambda', which for the loadings of elements (i, a) and (j, b) are Phi(l)(a, b)
// in cell (i, j) and Phi(l)(b, a) in cell (j, i); zero for unique variances.
// Reads the Jacobian, phival and the implied matrices of x.
void SaddlePointCheck::exact_columns(Matrix& M) const {
  const int n = static_cast<int>(coordinates.size());
  const int L = implied.max_lag();
  const int cells = implied.size();
  for (int a = 1; a <= n; ++a) {
    if (!exact[a - 1]) continue;
    const double* Ja = fit.whole_derivative(coordinates[a - 1]).data();
    for (int b = a; b <= n; ++b) {
      if (!exact[b - 1]) continue;
      const double* Jb = fit.whole_derivative(coordinates[b - 1]).data();
      const double* w = cell_weight.data();
      double sum = 0.0;
      for (int c = 0; c < cells; ++c) sum += w[c] * Ja[c] * Jb[c];
      M(a, b) = M(b, a) = 2.0 * nsub * sum;
    }
  }
  auto coordinate_of = [&](int code) {
    if (code == 0) return 0;
    const auto it = std::find(coordinates.begin(), coordinates.end(), code - kFirstCode);
    return it == coordinates.end() ? 0 : static_cast<int>(it - coordinates.begin()) + 1;
  };
  for (int ae = 1; ae <= spec.nf; ++ae)
    for (int i = 1; i <= spec.mv; ++i) {
      const int p = coordinate_of(spec.loadfix(i, ae));
      if (p == 0) continue;
      for (int be = 1; be <= spec.nf; ++be)
        for (int j = 1; j <= spec.mv; ++j) {
          const int q = coordinate_of(spec.loadfix(j, be));
          if (q == 0) continue;
          double sum = 0.0;
          for (int l = 0; l <= L; ++l) {
            const double e_ij = nsub * (observed_mean(l, i, j) - implied(l, i, j));
            const double e_ji = nsub * (observed_mean(l, j, i) - implied(l, j, i));
            sum += (*weight)(l + 1) * (e_ij * fit.phival(l, ae, be) + e_ji * fit.phival(l, be, ae));
          }
          M(p, q) -= 2.0 * sum;
        }
    }
}

// The columns of every other coordinate: M(j, i) = z_j' (H z_i), with H z_i
// from forward differences of the gradient of the Lagrangian (at_x at x)
// along the tangent vector z_i, backward where the forward point leaves the
// bounds.
bool SaddlePointCheck::difference_columns(const Vector& x, const Vector& Plo, const Vector& Pup,
                                          const Vector& at_x, Matrix& M) {
  const int n = static_cast<int>(coordinates.size());
  Vector moved, column(npar);
  for (int i = 1; i <= n; ++i) {
    if (exact[i - 1]) continue;
    double h = kDifferenceStep;
    for (int t = 1; t <= npar; ++t) h = std::min(h, kDifferenceStep / std::abs(Z(t, i)));
    Vector xh = x;
    for (int t = 1; t <= npar; ++t) xh(t) += h * Z(t, i);
    if (!within_bounds(xh, Plo, Pup)) {
      h = -h;
      for (int t = 1; t <= npar; ++t) xh(t) = x(t) + h * Z(t, i);
      if (!within_bounds(xh, Plo, Pup)) return false;
    }
    lagrangian_gradient(xh, moved);
    for (int t = 1; t <= npar; ++t) column(t) = (moved(t) - at_x(t)) / h;
    if (!all_finite(column)) return false;
    for (int j = 1; j <= n; ++j) {
      double sum = 0.0;
      for (int t = 1; t <= npar; ++t) sum += Z(t, j) * column(t);
      if (exact[j - 1]) M(j, i) = M(i, j) = sum;
      else M(j, i) = sum;
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (!exact[i - 1] && !exact[j - 1]) M(i, j) = M(j, i) = 0.5 * (M(i, j) + M(j, i));
  return true;
}

// A Cholesky factor of M + tau s I, s the largest diagonal element, tells at
// little cost that no curvature below -tau s exists; only then is the
// eigen-decomposition left out.
bool SaddlePointCheck::clearly_positive_definite(const Matrix& M) const {
  double scale = 0.0;
  for (int i = 1; i <= M.rows(); ++i) scale = std::max(scale, std::abs(M(i, i)));
  Matrix shifted = M;
  for (int i = 1; i <= M.rows(); ++i) shifted(i, i) += kCurvatureTolerance * scale;
  return is_positive_definite(shifted);
}

// Newton steps on the dependent coordinates until every constraint holds.
bool SaddlePointCheck::restore_constraints(Vector& x) {
  Matrix CvT(nc, nc), values(nc, 1), step;
  for (int iteration = 1; iteration <= kRestoreSteps; ++iteration) {
    engine.unpack_free_parameters(x);
    engine.implied_lagged_matrices(silent_notes());
    engine.constraint_values_and_jacobian(constraints);
    double largest = 0.0;
    for (int k = 1; k <= nc; ++k) {
      values(k, 1) = constraints(npar + 1, k);  // the required change of constraint k
      largest = std::max(largest, std::abs(values(k, 1)));
      for (int m = 1; m <= nc; ++m) CvT(k, m) = constraints(dependent[m - 1], k);
    }
    if (!std::isfinite(largest)) return false;
    if (largest <= kRestoreTolerance) return true;
    if (solve_linear_system_multi_rhs(nc, 1, CvT, step, values) != kConditionOk) return false;
    for (int m = 1; m <= nc; ++m) x(dependent[m - 1]) += step(m, 1);
  }
  return false;
}

bool SaddlePointCheck::within_bounds(const Vector& x, const Vector& Plo, const Vector& Pup) const {
  for (int t = 1; t <= npar; ++t)
    if (!(Plo(t) <= x(t) && x(t) <= Pup(t))) return false;
  return true;
}

// The point at distance t along the direction (a unit vector scaled to a
// largest element of 1), brought back onto the surface, with its F; nothing
// when it cannot be brought back within the bounds.
std::optional<SaddleDescent> SaddlePointCheck::point_along(const Vector& x, const Vector& Plo, const Vector& Pup,
                                                           const Vector& direction, double t) {
  Vector xt = x;
  for (int i = 1; i <= npar; ++i) xt(i) += t * direction(i);
  if (!restore_constraints(xt) || !within_bounds(xt, Plo, Pup)) return std::nullopt;
  const double Ft = fit_value_at(xt);
  if (!std::isfinite(Ft)) return std::nullopt;
  return SaddleDescent{xt, 0.0, 0.0, Ft};
}

// Steps of halving length along the direction (scaled to a largest element
// of 1), both ways, until one lowers F clearly, or until the decrease the
// quadratic model promises at that length falls below what counts; then
// steps of doubling length that way while F goes on falling, so that the
// iteration restarts well below the point tested.
std::optional<SaddleDescent> SaddlePointCheck::search_descent(const Vector& x, const Vector& Plo,
                                                              const Vector& Pup, const DescentDirection& way,
                                                              double F) {
  const double scale = largest_magnitude(way.direction);
  Vector direction = way.direction;
  for (int i = 1; i <= npar; ++i) direction(i) /= scale;
  auto model = [&](double t) { return way.slope * (t / scale) + 0.5 * way.curvature * (t / scale) * (t / scale); };
  auto promised = [&](double t) { return std::max(-model(t), -model(-t)); };
  double first = kFirstStep;
  if (way.curvature > 0.0) first = std::min(first, -way.slope / way.curvature * scale);
  std::optional<SaddleDescent> best;
  double step = 0.0;
  for (double t = first; !best && promised(t) >= kDescentFraction * F; t *= 0.5) {
    for (const double signed_t : {t, -t}) {
      std::optional<SaddleDescent> candidate = point_along(x, Plo, Pup, direction, signed_t);
      if (!candidate || candidate->fit_value > F * (1.0 - kDescentFraction)) continue;
      if (best && candidate->fit_value >= best->fit_value) continue;
      best = candidate;
      step = signed_t;
    }
  }
  if (!best) return std::nullopt;
  for (int doubling = 1; doubling <= kStepDoublings; ++doubling) {
    step *= 2.0;
    std::optional<SaddleDescent> candidate = point_along(x, Plo, Pup, direction, step);
    if (!candidate || candidate->fit_value >= best->fit_value) break;
    best = candidate;
  }
  best->curvature = way.curvature;
  best->tested_value = F;
  return best;
}
