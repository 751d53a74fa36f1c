#pragma once
// The second-order test of a converged fit. The convergence criteria of the
// iteration (small residual cosines, satisfied constraints) hold at every
// stationary point of the fit function F on the surface where the
// identification constraints hold, saddle points included; on persistent
// ARMA factor processes the iteration stops at such points, most often
// beside the ridge where the AR and MA weights cancel and the process
// collapses to white noise. The test measures the curvature of F on that
// surface and, where it is negative, looks for a point of the surface with a
// clearly lower F along the direction of negative curvature.
//
// Coordinates of the surface: the free parameters other than the LDL' parts
// of Psi and Theta. Those are always free and as many as the constraints,
// and they follow from the others through the constraints, which involve
// nothing else of the model. The curvature of F in these coordinates is the
// Hessian of the Lagrangian on the tangent space of the surface, with the
// multipliers that the gradient of F at the point gives. Its columns for the
// parameters the constraints involve (AR and MA weights, the lower part of
// Psi) and for the specific factors come from forward differences of the
// gradient of the Lagrangian; the loadings and unique variances, of which the
// implied matrices are a quadratic and a linear function, get their exact
// second derivatives, so that the test costs few evaluations per fit.
#include <optional>
#include <vector>

#include "analysis/gauss_newton_iteration.h"
#include "estimation/estimation_engine.h"
#include "run/model_fit_state.h"
#include "run/model_specification.h"
#include "util/matrix.h"

// A point of the constraint surface below a point that met the convergence
// criteria.
struct SaddleDescent {
  Vector para;                  // (npar): the point, every constraint held to 1e-12, within the bounds
  double curvature = 0.0;       // the curvature of F on the surface along the direction taken
  double tested_value = 0.0;    // F at the point tested
  double fit_value = 0.0;       // F at para
  bool at_saddle() const { return curvature < 0.0; }
};

// A direction of the surface (npar, a unit vector in the coordinates) with
// the slope and curvature of F along it.
struct DescentDirection {
  Vector direction;
  double slope = 0.0;
  double curvature = 0.0;
};

class SaddlePointCheck {
 public:
  // Works on the model's engine and fit state, with the model's patterns.
  SaddlePointCheck(EstimationEngine& engine, const ModelSpecification& spec, ModelFitState& fit);

  // x: the final vector of a converged iteration (npar); INB the status of
  // its parameters in the last step, Plo, Pup its bounds (npar + nc, the
  // parameters first). Parameters on a bound or fixed by
  // equal bounds stay where they are. Returns a point of the constraint
  // surface within the bounds whose F lies below F(x) by at least a
  // millionth of F(x): along the direction of the most negative curvature of
  // F on the surface when there is one (a saddle point), else along the step
  // of the quadratic model of F, with the gradient of the parameters the
  // last step left out as redundant (which the residual cosines do not
  // test), when that promises such a decrease. Nothing at a
  // minimum, and at a point the test cannot judge (no free coordinate, a
  // singular constraint Jacobian, values that are not finite). Evaluates the model silently at many points and leaves
  // para, the value arrays, phival and the Jacobian at one of them: what
  // follows a fit's iteration evaluates its final point afresh.
  std::optional<SaddleDescent> descent_from(const Vector& x, const IntVector& INB, const Vector& Plo,
                                            const Vector& Pup, const GaussNewtonData& data);

 private:
  bool classify_parameters(const Vector& x, const Vector& Plo, const Vector& Pup);
  void evaluate_gradient(const Vector& x, Vector& gradient);
  void lagrangian_gradient(const Vector& x, Vector& gradient);
  double fit_value_at(const Vector& x);
  bool tangent_directions(const Vector& g, Vector& lagrangian);
  void subtract_constraint_forces(Vector& gradient) const;
  bool difference_columns(const Vector& x, const Vector& Plo, const Vector& Pup, const Vector& at_x, Matrix& M);
  void exact_columns(Matrix& M) const;
  bool clearly_positive_definite(const Matrix& M) const;
  bool restore_constraints(Vector& x);
  bool within_bounds(const Vector& x, const Vector& Plo, const Vector& Pup) const;
  std::optional<SaddleDescent> point_along(const Vector& x, const Vector& Plo, const Vector& Pup,
                                           const Vector& direction, double t);
  std::optional<DescentDirection> newton_direction(const Matrix& M, const Vector& slopes, double F) const;
  std::optional<DescentDirection> negative_curvature_direction(const Matrix& M, const Vector& slopes) const;
  DescentDirection direction_with_model(const Matrix& M, const Vector& slopes, const Vector& y) const;
  std::optional<SaddleDescent> search_descent(const Vector& x, const Vector& Plo, const Vector& Pup,
                                              const DescentDirection& way, double F);

  EstimationEngine& engine;
  const ModelSpecification& spec;
  ModelFitState& fit;

  int npar = 0;
  int nc = 0;
  int nsub = 0;
  const Vector* weight = nullptr;            // (L + 1)
  const std::vector<LaggedArray>* Tsigma = nullptr;
  LaggedArray observed_mean;                 // lags 0..L of the individuals' matrices, their mean
  LaggedArray last_individual, weighted_squares;  // work arrays of the fit value
  LaggedArray implied;                       // of the last evaluated point
  Vector cell_weight;                        // the weight of every element of a lagged array, storage order
  Vector weighted_residual;                  // cell_weight times the summed residuals of the last point
  Matrix constraints;                        // (npar + 1, nc) of the last evaluated point
  std::vector<int> dependent;                // positions of the LDL' parts of Psi and Theta, nc of them
  std::vector<int> coordinates;              // positions of the parameters that move, ascending
  std::vector<bool> exact;                   // per coordinate: a loading or a unique variance
  Matrix Z;                                  // (npar, coordinates): the tangent vector of each coordinate
  Vector lambda;                             // (nc): the multipliers at x
};
