#pragma once
// The stepwise products behind the coefficients of T' and of its parameter
// derivatives, and Horner's rule over a coefficient vector; shared by the
// smoothing model and its derivatives.
#include <cassert>

#include "util/matrix.h"

namespace bootstrap {

// c0 + c1 z + c2 z^2: a factor q_i of T', or its derivative in a_i or b_i.
struct QuadraticFactor {
  double c0 = 1.0, c1 = 0.0, c2 = 0.0;
};

// q_i = 1 - 2 a_i z + (a_i^2 + b_i) z^2, with a_i = theta(2i + 1), b_i = theta(2i + 2).
inline QuadraticFactor quadratic_factor(const Vector& theta, int i) {
  const double a = theta(2 * i + 1);
  const double b = theta(2 * i + 2);
  return {1.0, -2.0 * a, a * a + b};
}
// dq_i/da_i = -2 z + 2 a_i z^2 and dq_i/db_i = z^2.
inline QuadraticFactor factor_derivative_in_a(const Vector& theta, int i) { return {0.0, -2.0, 2.0 * theta(2 * i + 1)}; }
inline QuadraticFactor factor_derivative_in_b() { return {0.0, 0.0, 1.0}; }
// d^2 q_i / da_i^2 = 2 z^2.
inline QuadraticFactor factor_second_derivative_in_a() { return {0.0, 0.0, 2.0}; }

// The factor of parameter j >= 3 (a_i for odd j, b_i for even j).
inline int factor_of_parameter(int j) {
  assert(j >= 3);
  return (j - 1) / 2;
}
inline bool is_a_parameter(int j) { return j % 2 == 1; }

inline double rounded_to_single(double x) { return static_cast<double>(static_cast<float>(x)); }

// product(1..length + 2) := q times the running product(1..length), each of
// whose elements is first rounded to single precision; product(c) sums
// c0 r(c), c1 r(c - 1), c2 r(c - 2) in this order over the terms that exist.
inline void multiply_rounded(Vector& product, int length, const QuadraticFactor& q) {
  assert(product.size() >= length + 2);
  Vector r(length);
  for (int c = 1; c <= length; ++c) r(c) = rounded_to_single(product(c));
  const double coef[3] = {q.c0, q.c1, q.c2};
  for (int c = 1; c <= length + 2; ++c) {
    double sum = 0.0;
    bool first = true;
    for (int t = 0; t <= 2; ++t) {
      const int index = c - t;
      if (index < 1 || index > length) continue;
      const double term = coef[t] * r(index);
      sum = first ? term : sum + term;
      first = false;
    }
    product(c) = sum;
  }
}

// sum over c = 1..count of coef(c) z^(c - 1), from the highest coefficient down.
template <typename Coefficient>
double horner(int count, const Coefficient& coef, double z) {
  if (count <= 0) return 0.0;
  double value = coef(count);
  for (int c = count - 1; c >= 1; --c) value = value * z + coef(c);
  return value;
}

}  // namespace bootstrap
