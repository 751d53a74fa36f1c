/*
 * Evaluates the standard normal distribution in both directions by fixed rational approximations:
 * from a probability to its quantile and from a point to a tail area. Both methods work on one
 * side of zero in the tails and restore the sign or the side at the end.
 */
#include "bootstrap/tests/normal_distribution.h"

#include <cmath>

namespace bootstrap {

double normal_quantile(double p, int& fault) {
  constexpr double split = 0.42;
  constexpr double a0 = 2.50662823884, a1 = -18.61500062529, a2 = 41.39119773534, a3 = -25.44106049637;
  constexpr double b1 = -8.47351093090, b2 = 23.08336743743, b3 = -21.06224101826, b4 = 3.13082909833;
  constexpr double c0 = -2.78718931138, c1 = -2.29796479134, c2 = 4.85014127135, c3 = 2.32121276858;
  constexpr double d1 = 3.54388924762, d2 = 1.63706781897;
  fault = 0;
  const double q = p - 0.5;
  if (std::abs(q) <= split) {
    // Central region: a rational function of q².
    const double r = q * q;
    return q * (((a3 * r + a2) * r + a1) * r + a0) / ((((b4 * r + b3) * r + b2) * r + b1) * r + 1.0);
  }
  double r = q > 0.0 ? 1.0 - p : p;
  // The negated test also catches a p that is not a number; p = 1.2 gives r = -0.2 and fails here
  // before the logarithm.
  if (!(r > 0.0)) {
    fault = 1;
    return 0.0;
  }
  // Tails: a rational function of sqrt(-ln r), r the smaller tail.
  r = std::sqrt(-std::log(r));
  const double z = (((c3 * r + c2) * r + c1) * r + c0) / ((d2 * r + d1) * r + 1.0);
  return q < 0.0 ? -z : z;
}

double normal_tail_area(double x, bool upper) {
  constexpr double ltone = 7.0, utzero = 18.66, con = 1.28;
  constexpr double a1 = 0.398942280444, a2 = 0.399903438504, a3 = 5.75885480458, a4 = 29.8213557808,
                   a5 = 2.62433121679, a6 = 48.6959930692, a7 = 5.92885724438;
  constexpr double b1 = 0.398942280385, b2 = 3.8052e-8, b3 = 1.00000615302, b4 = 3.98064794e-4,
                   b5 = 1.98615381364, b6 = 0.151679116635, b7 = 5.29330324926, b8 = 4.8385912808,
                   b9 = 15.1508972451, b10 = 0.742380924027, b11 = 30.789933034, b12 = 3.99019417011;
  bool up = upper;
  double z = x;
  // Reflects x to the positive side and swaps the tail wanted: x = -1 with upper true becomes the
  // lower area at 1, 1 - 0.1587 = 0.8413.
  if (z < 0.0) {
    up = !up;
    z = -z;
  }
  double tail = 0.0;  // the upper tail of z
  // Outside these limits tail stays 0, so the result is exactly 0 or 1.
  if (z <= ltone || (up && z <= utzero)) {
    const double y = 0.5 * z * z;
    if (z > con)
      tail = b1 * std::exp(-y) /
             (z - b2 + b3 / (z + b4 + b5 / (z - b6 + b7 / (z + b8 - b9 / (z + b10 + b11 / (z + b12))))));
    else
      tail = 0.5 - z * (a1 - a2 * y / (y + a3 - a4 / (y + a5 + a6 / (y + a7))));
  }
  return up ? tail : 1.0 - tail;
}

}  // namespace bootstrap
