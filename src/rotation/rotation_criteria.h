#pragma once
// The twelve rotation criteria. Every criterion is minimised: a smaller value
// is a simpler solution. p and m are taken from the loading matrix passed.
// Weight sets (AR, MA) are Matrix3 (lags 1..n, m, m) with the lag index first.
// Masks: a non-zero flag marks a cell whose target counts.
#include <iosfwd>
#include <string>

#include "util/matrix.h"

// Value of the dispatcher for a name that matches no criterion.
inline constexpr double kUnknownCriterion = -1.0;

// What a criterion reads besides the matrices a rotation transforms. The
// name is compared exactly (case and hyphens count), trailing blanks ignored.
struct RotationCriterion {
  std::string name;
  double parameter = 0.0;                  // kappa of CRAWFER, epsilon of GEOMIN
  const Matrix* T = nullptr;               // loading target (p, m); needed by TARGET
  const IntMatrix* M = nullptr;            // loading mask (p, m); with T
  const Matrix3* Atarget = nullptr;        // AR target, shape of the AR set; TARGET with an AR set
  const IntMatrix3* Amask = nullptr;
  const Matrix3* Btarget = nullptr;        // MA target, shape of the MA set; TARGET with an MA set
  const IntMatrix3* Bmask = nullptr;
  const Vector* target_weights = nullptr;  // (w_L, w_A, w_B); TARGET with at least one set
  const Vector* block_weights = nullptr;   // loadings, then each AR, then each MA matrix; MPARSIMAX, EPARSIMAX
};

// The criteria by name, in the order the names are looked up.
enum class CriterionCode {
  CRAWFER, CF_VARIMAX, CF_QUARTIMAX, CF_FACPARSIM, CF_EQUAMAX, CF_PARSIMAX,
  MINENT1, INFOMAX, GEOMIN, TARGET, MPARSIMAX, EPARSIMAX, unknown
};
CriterionCode criterion_code(const std::string& name);

// The dispatcher: the value of the named criterion for the loadings L and,
// for TARGET, MPARSIMAX and EPARSIMAX only, the AR set A and the MA set B
// (either may be null). Criteria of the loadings alone ignore the sets.
// Returns kUnknownCriterion (-1.0) for an unknown name. Undefined values
// (a zero column sum, a zero diagonal weight) are returned as they come.
// The report receives the one-factor note of EPARSIMAX. Changes no input.
double rotation_criterion_value(const RotationCriterion& criterion, const Matrix& L, const Matrix3* A,
                                const Matrix3* B, std::ostream& report);

// phi(x) = x ln x for x > 0, else 0.
double x_log_x(double x);

// Crawford-Ferguson: kappa Col(X) + (1 - kappa) Row(X) - Q(X); 0 when kappa
// lies outside [0, 1] or is not a number.
double cf_criterion(const Matrix& X, double kappa);

// w_r (Row(X) - Q(X)) + w_c (Col(X) - Q(X)).
double row_column_complexity(const Matrix& X, double w_r, double w_c);

// Weighted mean of the normalised row-and-column complexities of the
// loadings and of every AR and MA matrix; block_weights are consumed in the
// order loadings, AR lags, MA lags.
double mparsimax_criterion(const Vector& block_weights, const Matrix& L, const Matrix3* A, const Matrix3* B);

// w_1 CF-PARSIMAX(L) plus the weighted complexities of every AR, then MA matrix.
double eparsimax_criterion(const Vector& block_weights, const Matrix& L, const Matrix3* A, const Matrix3* B,
                           std::ostream& report);

// Complexity of one m x m weight matrix relative to its diagonal. For m <= 1
// writes "Factor rotation is undefined for one-factor models." to the report
// and returns 0.
double weight_matrix_complexity(const Matrix& X, std::ostream& report);

// McCammon's minimum entropy ratio; 0 when the entropy of the column shares
// is below 1e-10 in magnitude.
double minent_criterion(const Matrix& L);

double infomax_criterion(const Matrix& L);

// Sum over rows of the geometric mean of (epsilon + squared loadings).
double geomin_criterion(const Matrix& L, double epsilon);

// Squared distances to the target over the marked cells; with a set, the
// blocks weighted by target_weights (which must then be given).
double target_criterion(const Matrix& L, const Matrix& T, const IntMatrix& mask, const Matrix3* A,
                        const Matrix3* Atarget, const IntMatrix3* Amask, const Matrix3* B, const Matrix3* Btarget,
                        const IntMatrix3* Bmask, const Vector* target_weights);
