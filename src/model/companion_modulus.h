#pragma once
// Distance of a set of weight matrices from the unit circle: the largest
// eigenvalue modulus of their companion matrix. Applied to AR weights it tests
// stationarity; MA weights are tested through their negation (below).
#include "util/matrix.h"

inline constexpr int kModulusWithinUnitCircle = 0;
inline constexpr int kModulusEigenFailure = 1;
inline constexpr int kModulusBeyondUnitCircle = 10000;

// W (k, m, m), lag first, k, m >= 1. E (k m x 2, resized) := the
// eigenvalues of the companion matrix of W_1..W_k, real parts in column 1,
// imaginary parts in column 2, in the order found. Returns whether every
// eigenvalue was found.
bool companion_eigenvalues(const Matrix3& W, Matrix& E);

// -W, element by element: the weights whose companion matrix belongs to the
// MA operator I + W_1 z + ... (below).
Matrix3 negated_weights(const Matrix3& W);

// W (k, m, m), lag first, k, m >= 1. max_modulus := the largest modulus
// sqrt(re^2 + im^2) of the eigenvalues of the companion matrix of W_1..W_k.
// Returns kModulusWithinUnitCircle when every eigenvalue was found and the
// largest modulus is at most 1, kModulusEigenFailure when the eigenvalue
// computation failed, and kModulusBeyondUnitCircle (in place of either) when
// the largest modulus exceeds 1 or is not a number.
[[nodiscard]] int companion_max_modulus(const Matrix3& W, double& max_modulus);

// The same for MA weights B (q, m, m), lag first: the largest modulus of the
// reciprocal roots of det(I + B_1 z + ... + B_q z^q), which are the
// eigenvalues of the companion matrix of -B_1..-B_q (the MA operator adds
// its lags where the AR operator I - A_1 z - ... subtracts them; for q = 1
// the moduli are those of B_1 itself). Codes as above: the weights are
// invertible when the largest modulus is below 1.
[[nodiscard]] int ma_max_modulus(const Matrix3& B, double& max_modulus);
