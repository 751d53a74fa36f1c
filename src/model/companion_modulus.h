#pragma once
// Distance of a set of weight matrices from the unit circle: the largest
// eigenvalue modulus of their companion matrix. Applied to AR weights it tests
// stationarity, applied to MA weights invertibility.
#include "util/matrix.h"

inline constexpr int kModulusWithinUnitCircle = 0;
inline constexpr int kModulusEigenFailure = 1;
inline constexpr int kModulusBeyondUnitCircle = 10000;

// W (k, m, m), lag first, k, m >= 1. max_modulus := the largest modulus
// sqrt(re^2 + im^2) of the eigenvalues of the companion matrix of W_1..W_k.
// Returns kModulusWithinUnitCircle when every eigenvalue was found and the
// largest modulus is at most 1, kModulusEigenFailure when the eigenvalue
// computation failed, and kModulusBeyondUnitCircle (in place of either) when
// the largest modulus exceeds 1 or is not a number.
[[nodiscard]] int companion_max_modulus(const Matrix3& W, double& max_modulus);
