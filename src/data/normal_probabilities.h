#pragma once
// Normal and bivariate normal probabilities behind the polychoric likelihood.
// Published algorithms with a few constants of their own (noted in the
// bodies); no state, nothing written.
#include <array>

struct NormalTail {
  double lower = 0.0;    // P(Z <= z)
  double upper = 0.0;    // P(Z > z)
  double density = 0.0;  // phi(z)
};

// Standard normal tail probabilities and density at z (Hart et al. 5666).
// Beyond |z| > 37 the tails are exactly 0 and 1 and the density is 0.
NormalTail normal_tail_probabilities(double z);

// P(Z <= z), the lower tail of normal_tail_probabilities.
double normal_cdf(double z);

// The z with P(Z <= z) = p (AS 241, PPND16). fault is 0, or 1 when p is not
// inside (0, 1); the result is then 0.
double normal_quantile(double p, int& fault);

// Standard bivariate normal density with correlation r, |r| < 1.
double bivariate_normal_density(double x, double y, double r);

// P(X > h, Y > k) for standard bivariate normal (X, Y) with correlation r,
// -1 <= r <= 1 (Drezner and Wesolowsky with Genz's double-precision
// modifications). Accurate to the single-precision 2 pi the method keeps:
// about 3e-8 of the integral's correction term.
double bivariate_normal_upper(double h, double k, double r);

// Limit codes of one coordinate of a rectangle.
inline constexpr int kUpperLimitOnly = 0;  // (-infinity, upper]
inline constexpr int kLowerLimitOnly = 1;  // [lower, +infinity)
inline constexpr int kBothLimits = 2;      // [lower, upper]

// Probability of the rectangle with the given limits under the standard
// bivariate normal with correlation r; a limit its code marks as infinite is
// not read.
double bivariate_normal_rectangle(const std::array<double, 2>& lower, const std::array<double, 2>& upper,
                                  const std::array<int, 2>& codes, double r);
