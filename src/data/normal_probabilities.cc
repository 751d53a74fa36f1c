/*
 * Computes standard normal tails, their inverse, and bivariate normal densities, quadrant and
 * rectangle probabilities. A rectangle is reduced to signed sums of upper-quadrant probabilities.
 * Each quadrant picks a Gauss rule from |r|, then integrates either over the arcsine of r or
 * around |r| = 1, and adds terms built from the univariate lower tail. That tail comes from a
 * rational approximation or, farther out, a continued fraction. The functions share constant
 * tables but no mutable state, so calls may come in any order.
 */
#include "data/normal_probabilities.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

constexpr double kInverseRootTwoPi = 0.3989422804014326;

// Hart et al. (1968), algorithm 5666: the rational approximation of the
// normal tail, numerator of degree 6 and denominator of degree 7.
constexpr double kHartP[7] = {220.2068679123761,  221.2135961699311,  112.0792914978709, 33.91286607838300,
                              6.373962203531650,  0.7003830644436881, 0.03526249659989109};
// The constant terms are in the ratio 220.2068... / 440.4137... = 0.5, which is the tail at z = 0
// where e is 1.
constexpr double kHartQ[8] = {440.4137358247522, 793.8265125199484, 637.3336333788311,  296.5642487796737,
                              86.78073220294608, 16.06417757920695, 1.755667163182642, 0.08838834764831845};
// Deliberately 7.071, not 10/sqrt(2): the switch to the continued fraction
// sits where the published routine puts it.
constexpr double kHartCutoff = 7.071;
// At 37 the exponential is exp(-684.5), about 5e-298 and still a normal double, so the cut comes
// before the arithmetic underflows.
constexpr double kNormalUnderflow = 37.0;

// Takes the bare exp(-z^2 / 2), whereas the continued fraction takes the density with 1 / sqrt(2
// pi) already in it. Swapping the two arguments would scale the tail by about 0.4 or 2.5.
double hart_rational_tail(double z_abs, double e) {
  const double* p = kHartP;
  const double* q = kHartQ;
  const double numerator =
      ((((((p[6] * z_abs + p[5]) * z_abs + p[4]) * z_abs + p[3]) * z_abs + p[2]) * z_abs + p[1]) * z_abs + p[0]);
  const double denominator =
      (((((((q[7] * z_abs + q[6]) * z_abs + q[5]) * z_abs + q[4]) * z_abs + q[3]) * z_abs + q[2]) * z_abs +
        q[1]) *
           z_abs +
       q[0]);
  return e * numerator / denominator;
}

// Continued fraction of the far tail.
double hart_continued_fraction_tail(double z_abs, double density) {
  // The innermost level is z_abs + 0.65 in place of a further quotient, which ends the fraction at
  // a fixed depth.
  return density / (z_abs + 1.0 / (z_abs + 2.0 / (z_abs + 3.0 / (z_abs + 4.0 / (z_abs + 0.65)))));
}

// AS 241 (Wichura 1988), PPND16: ratios of degree 7 for the centre, the
// near tail and the far tail.
constexpr double kSplit1 = 0.425;
// Compared with sqrt(-log(tail)), not with p: the far-tail ratio starts at a tail of exp(-25),
// about 1.4e-11.
constexpr double kSplit2 = 5.0;
// This is 0.425 squared, so kConst1 - q * q runs from 0 at the edge of the centre to 0.180625 at p
// = 0.5. It must change together with kSplit1.
constexpr double kConst1 = 0.180625;
constexpr double kConst2 = 1.6;
// Coefficients are stored constant term first, as horner7 indexes them. The denominators spell out
// their leading 1.0 so that the same function evaluates both halves of a ratio.
constexpr double kA[8] = {3.3871328727963666080e0,     1.3314166789178437745e+2, 1.9715909503065514427e+3,
                          1.3731693765509461125e+4,    4.5921953931549871457e+4, 6.7265770927008700853e+4,
                          3.3430575583588128105e+4,    2.5090809287301226727e+3};
constexpr double kB[8] = {1.0,                         4.2313330701600911252e+1, 6.8718700749205790830e+2,
                          5.3941960214247511077e+3,    2.1213794301586595867e+4, 3.9307895800092710610e+4,
                          2.8729085735721942674e+4,    5.2264952788528545610e+3};
constexpr double kC[8] = {1.42343711074968357734e0,    4.63033784615654529590e0, 5.76949722146069140550e0,
                          3.64784832476320460504e0,    1.27045825245236838258e0, 2.41780725177450611770e-1,
                          2.27238449892691845833e-2,   7.74545014278341407640e-4};
constexpr double kD[8] = {1.0,                         2.05319162663775882187e0, 1.67638483018380384940e0,
                          6.89767334985100004550e-1,   1.48103976427480074590e-1, 1.51986665636164571966e-2,
                          5.47593808499534494600e-4,   1.05075007164441684324e-9};
constexpr double kE[8] = {6.65790464350110377720e0,    5.46378491116411436990e0, 1.78482653991729133580e0,
                          2.96560571828504891230e-1,   2.65321895265761230930e-2, 1.24266094738807843860e-3,
                          2.71155556874348757815e-5,   2.01033439929228813265e-7};
constexpr double kF[8] = {1.0,                         5.99832206555887937690e-1, 1.36929880922735805310e-1,
                          1.48753612908506148525e-2,   7.86869131145613259100e-4, 1.84631831751005468180e-5,
                          1.42151175831644588870e-7,   2.04426310338993978564e-15};

// (((c7 r + c6) r + ... ) r + c0), Horner's order of the published routine.
double horner7(const double (&c)[8], double r) {
  return (((((((c[7] * r + c[6]) * r + c[5]) * r + c[4]) * r + c[3]) * r + c[2]) * r + c[1]) * r + c[0]);
}

// Gauss-Legendre rules on [-1, 1]: the negative nodes and their weights; each
// is used for the pair -x, +x.
constexpr double kNodes6[3] = {-0.932469514203152, -0.6612093864662645, -0.2386191860831969};
// The weights of a half rule add up to 1; counting both signs of the node gives 2, the length of
// [-1, 1].
constexpr double kWeights6[3] = {0.17132449237917036, 0.3607615730481386, 0.46791393457269104};
constexpr double kNodes12[6] = {-0.9815606342467192, -0.9041172563704749, -0.7699026741943047,
                                -0.5873179542866175, -0.3678314989981802, -0.1252334085114689};
constexpr double kWeights12[6] = {0.04717533638651183, 0.10693932599531843, 0.16007832854334622,
                                  0.20316742672306592, 0.2334925365383548,  0.24914704581340277};
constexpr double kNodes20[10] = {-0.9931285991850949, -0.9639719272779138, -0.912234428251326,
                                 -0.8391169718222188, -0.7463319064601508, -0.636053680726515,
                                 -0.5108670019508271, -0.37370608871541955, -0.22778585114164507,
                                 -0.07652652113349734};
constexpr double kWeights20[10] = {0.017614007139152118, 0.04060142980038694, 0.06267204833410907,
                                   0.08327674157670475,  0.10193011981724044, 0.11819453196151841,
                                   0.13168863844917664,  0.14209610931838204, 0.14917298647260374,
                                   0.15275338713072584};

// Borrows the static tables above. count is the number of node pairs, so a rule with count 3
// evaluates the integrand six times.
struct GaussRule {
  const double* nodes;
  const double* weights;
  int count;
};

// The published routine compares |r| with single-precision constants and
// keeps 2 pi in single precision; the widened values reproduce its figures.
constexpr double kSixPointLimit = 0.30000001192092896;  // 0.3 in single precision
constexpr double kTwelvePointLimit = 0.75;
constexpr double kNearOneLimit = 0.925000011920929;     // 0.925 in single precision
constexpr double kOneOverFourPi = 0.07957746933150284;  // 1 / (2 x 6.2831854820251465)
constexpr double kOneOverTwoPi = 0.15915493866300567;   // 1 / 6.2831854820251465
constexpr double kRootTwoPi = 2.5066283095076436;       // sqrt(6.2831854820251465)
constexpr double kUnderflowGuard = -160.0;

// More nodes are used as |r| grows. The limits are strict, so 0.75 already takes the 20-point
// rule, while a double 0.3 lies just below the widened limit and takes the 6-point one.
GaussRule gauss_rule_for(double r_abs) {
  if (r_abs < kSixPointLimit) return {kNodes6, kWeights6, 3};
  if (r_abs < kTwelvePointLimit) return {kNodes12, kWeights12, 6};
  return {kNodes20, kWeights20, 10};
}

// |r| < 0.925: Drezner and Wesolowsky's integral over the arcsine of r.
double upper_moderate_correlation(double h, double k, double r, const GaussRule& rule) {
  const double hk = h * k;
  const double hs = (h * h + k * k) / 2.0;
  const double as_r = std::asin(r);
  double sum = 0.0;
  for (int i = 0; i < rule.count; ++i) {
    const double x = rule.nodes[i];
    // Maps the node from [-1, 1] to an angle between 0 and asin(r); the second half of the loop
    // body does the same for the mirrored node. Since |r| stays below 0.925 here, 1 - s * s cannot
    // come near zero.
    double s = std::sin(as_r * (x + 1.0) / 2.0);
    sum += rule.weights[i] * std::exp((s * hk - hs) / (1.0 - s * s));
    s = std::sin(as_r * (1.0 - x) / 2.0);
    sum += rule.weights[i] * std::exp((s * hk - hs) / (1.0 - s * s));
  }
  // The factor 1 / (4 pi) combines 1 / (2 pi) with the half length of the interval. For h = k = 0
  // and r = 0.5 the sum is 2, so the result is 2 x 0.5236 x 0.0796 + 0.25 = 1/3. At r = 0 just the
  // product of the two tails remains.
  return sum * as_r * kOneOverFourPi + normal_cdf(-h) * normal_cdf(-k);
}

// |r| >= 0.925: Genz's expansion around |r| = 1, with k reflected for r < 0.
double upper_high_correlation(double h, double k, double r, const GaussRule& rule) {
  double hk = h * k;
  if (r < 0.0) {
    k = -k;
    hk = -hk;
  }
  double bvn = 0.0;
  // At |r| = 1 the variance term is zero and would be divided by, so the integral is skipped and
  // the closing returns give the degenerate probability.
  if (std::abs(r) < 1.0) {
    // The factored form keeps digits that 1 - r * r would lose when |r| is close to 1.
    const double as = (1.0 - r) * (1.0 + r);
    double a = std::sqrt(as);
    const double bs = (h - k) * (h - k);
    const double c = (4.0 - hk) / 8.0;
    const double d = (12.0 - hk) / 16.0;
    bvn = a * std::exp(-(bs / as + hk) / 2.0) *
          (1.0 - c * (bs - as) * (1.0 - d * bs / 5.0) / 3.0 + c * d * as * as / 5.0);
    // For hk <= -160, (h - k)^2 is at least 640, so b / a exceeds 66 and normal_cdf would return
    // exactly 0. Skipping the term loses nothing and avoids infinity times zero once exp(-hk / 2)
    // overflows.
    if (hk > kUnderflowGuard) {
      const double b = std::sqrt(bs);
      bvn = bvn - std::exp(-hk / 2.0) * kRootTwoPi * normal_cdf(-b / a) * b *
                      (1.0 - c * bs * (1.0 - d * bs / 5.0) / 3.0);
    }
    // From here a is the half length of the interval, so a * (x + 1) covers 0 to the old a. The
    // mirrored node below gets the same square as as * (1 - x)^2 / 4.
    a = a / 2.0;
    for (int i = 0; i < rule.count; ++i) {
      const double x = rule.nodes[i];
      double xs = (a * (x + 1.0)) * (a * (x + 1.0));
      double rs = std::sqrt(1.0 - xs);
      bvn += a * rule.weights[i] *
             (std::exp(-bs / (2.0 * xs) - hk / (1.0 + rs)) / rs -
              std::exp(-(bs / xs + hk) / 2.0) * (1.0 + c * xs * (1.0 + d * xs)));
      xs = as * (1.0 - x) * (1.0 - x) / 4.0;
      rs = std::sqrt(1.0 - xs);
      bvn += a * rule.weights[i] * std::exp(-(bs / xs + hk) / 2.0) *
             (std::exp(-hk * (1.0 - rs) / (2.0 * (1.0 + rs))) / rs - (1.0 + c * xs * (1.0 + d * xs)));
    }
    bvn = -bvn * kOneOverTwoPi;
  }
  // For negative r, k was reflected above, so normal_cdf(-k) is the lower tail at the caller's k.
  // With r = -1 and h = k = -1 this gives 0.841 - 0.159 = 0.683, the chance of -1 < X < 1. The max
  // covers an empty region, as for h = k = 1.
  if (r > 0.0) return bvn + normal_cdf(-std::max(h, k));
  return -bvn + std::max(0.0, normal_cdf(-h) - normal_cdf(-k));
}

}  // namespace

NormalTail normal_tail_probabilities(double z) {
  NormalTail t;
  const double z_abs = std::abs(z);
  if (z_abs > kNormalUnderflow) {
    t.density = 0.0;
    t.lower = z < 0.0 ? 0.0 : 1.0;
    t.upper = z < 0.0 ? 1.0 : 0.0;
    return t;
  }
  const double e = std::exp(-z * z / 2.0);
  t.density = e * kInverseRootTwoPi;
  const double p = z_abs < kHartCutoff ? hart_rational_tail(z_abs, e) : hart_continued_fraction_tail(z_abs, t.density);
  // p is the tail on the side of z, computed directly from |z|; the subtraction from 1 goes to the
  // large tail, so the small one keeps its relative accuracy.
  if (z < 0.0) {
    t.lower = p;
    t.upper = 1.0 - p;
  } else {
    t.lower = 1.0 - p;
    t.upper = p;
  }
  return t;
}

// Callers that want an upper tail pass -z rather than subtract from 1, which keeps small
// probabilities accurate.
double normal_cdf(double z) { return normal_tail_probabilities(z).lower; }

double normal_quantile(double p, int& fault) {
  fault = 0;
  const double q = p - 0.5;
  // Covers p from 0.075 to 0.925. The factor q supplies the sign and makes the result exactly 0 at
  // p = 0.5.
  if (std::abs(q) <= kSplit1) {
    const double r = kConst1 - q * q;
    return q * horner7(kA, r) / horner7(kB, r);
  }
  double r = q < 0.0 ? p : 1.0 - p;
  // "not r > 0" rather than "r <= 0", so that a NaN p is a fault too.
  if (!(r > 0.0)) {
    fault = 1;
    return 0.0;
  }
  // For p = 0.01, r becomes sqrt(4.605) = 2.146, which selects the near-tail ratio at 2.146 - 1.6
  // = 0.546. The ratio gives the magnitude 2.326 and the sign of q turns it into -2.326.
  r = std::sqrt(-std::log(r));
  double value = 0.0;
  if (r <= kSplit2) {
    r = r - kConst2;
    value = horner7(kC, r) / horner7(kD, r);
  } else {
    r = r - kSplit2;
    value = horner7(kE, r) / horner7(kF, r);
  }
  return q < 0.0 ? -value : value;
}

double bivariate_normal_density(double x, double y, double r) {
  constexpr double kTwoPi = 6.283185307179586;
  // The divisor 2 r^2 - 2 is negative for |r| < 1, which is why the quadratic form above it
  // carries no minus sign.
  return std::exp((x * x - 2.0 * r * x * y + y * y) / (2.0 * r * r - 2.0)) / (kTwoPi * std::sqrt(1.0 - r * r));
}

double bivariate_normal_upper(double h, double k, double r) {
  const GaussRule rule = gauss_rule_for(std::abs(r));
  if (std::abs(r) < kNearOneLimit) return upper_moderate_correlation(h, k, r, rule);
  return upper_high_correlation(h, k, r, rule);
}

double bivariate_normal_rectangle(const std::array<double, 2>& lower, const std::array<double, 2>& upper,
                                  const std::array<int, 2>& codes, double r) {
  const auto U = bivariate_normal_upper;
  const double l1 = lower[0], l2 = lower[1], u1 = upper[0], u2 = upper[1];
  const int c1 = codes[0], c2 = codes[1];
  // The final return has no test of its own: it takes whatever the cases above did not match as
  // two upper limits, so it relies on this range check.
  assert(0 <= c1 && c1 <= 2 && 0 <= c2 && c2 <= 2);
  // Inclusion and exclusion over the four corners: the quadrant beyond both upper limits is
  // subtracted twice and so added back once.
  if (c1 == kBothLimits && c2 == kBothLimits) return U(l1, l2, r) - U(u1, l2, r) - U(l1, u2, r) + U(u1, u2, r);
  if (c1 == kBothLimits && c2 == kLowerLimitOnly) return U(l1, l2, r) - U(u1, l2, r);
  if (c1 == kLowerLimitOnly && c2 == kBothLimits) return U(l1, l2, r) - U(l1, u2, r);
  // Negating both variables leaves r unchanged and turns an upper limit u into a lower limit -u,
  // so upper-only coordinates can use the same quadrant function.
  if (c1 == kBothLimits && c2 == kUpperLimitOnly) return U(-u1, -u2, r) - U(-l1, -u2, r);
  if (c1 == kUpperLimitOnly && c2 == kBothLimits) return U(-u1, -u2, r) - U(-u1, -l2, r);
  // Here one variable is negated, which flips the sign of the correlation.
  if (c1 == kLowerLimitOnly && c2 == kUpperLimitOnly) return U(l1, -u2, -r);
  if (c1 == kUpperLimitOnly && c2 == kLowerLimitOnly) return U(-u1, l2, -r);
  if (c1 == kLowerLimitOnly && c2 == kLowerLimitOnly) return U(l1, l2, r);
  return U(-u1, -u2, r);
}
