/*
 * Supplies one small factor solution, the correlations of two individuals and the results expected
 * for them, so that several tests can share the same numbers. The solution comes from loadings,
 * eps and phi, and implied_sigma multiplies it out into the manifest matrices. Tsigma holds the
 * observed side, and model_free_phi, phi_measures and discrepancy hold stored results that must be
 * computed anew whenever an input changes. Individuals are numbered from 1, while Tsigma returns a
 * vector indexed from 0.
 */
#pragma once
// A two-factor solution and two individuals' lagged correlations (lags 0..2,
// four variables), with reference values computed by numpy in
// tests/fixtures/analysis/report/make_report_references.py.
#include <vector>

#include "support/matrix_builders.h"
#include "util/matrix.h"
#include "util/matrix_algebra.h"

namespace two_individuals {

inline Matrix loadings() { return matrix_of({{0.8, 0.0}, {0.7, 0.1}, {0.1, 0.6}, {0.0, 0.9}}); }

inline Vector eps() {
  Vector e(4);
  e(1) = 0.36;
  e(2) = 0.5;
  e(3) = 0.6;
  e(4) = 0.19;
  return e;
}

inline LaggedArray phi() {
  LaggedArray p(2, 2, 2);
  set_lag_block(p, 0, matrix_of({{1.0, 0.3}, {0.3, 1.0}}));
  set_lag_block(p, 1, matrix_of({{0.5, 0.1}, {0.05, 0.4}}));
  set_lag_block(p, 2, matrix_of({{0.25, 0.07}, {0.03, 0.16}}));
  return p;
}

// Column-major blocks of lags 0..2.
inline LaggedArray from_columns(const std::vector<std::vector<double>>& lags, int n) {
  // The number of blocks less one is the highest lag, because the first block is lag 0.
  LaggedArray a(static_cast<int>(lags.size()) - 1, n, n);
  for (std::size_t k = 0; k < lags.size(); ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        a(static_cast<int>(k), i, j) = lags[k][static_cast<std::size_t>((i - 1) + (j - 1) * n)];
  return a;
}

inline std::vector<LaggedArray> Tsigma() {
  return {from_columns({{1.0, 0.610544, 0.27329, 0.220252, 0.610544, 1.0, 0.22706, 0.274184, 0.27329, 0.22706, 1.0,
                         0.555112, 0.220252, 0.274184, 0.555112, 1.0},
                        {0.361226, 0.240483, -0.032017, -0.038623, 0.277874, 0.183781, 0.040297, 0.069332, 0.080361,
                         0.121249, 0.13462, 0.265362, 0.106285, 0.065472, 0.16534, 0.312343},
                        {0.12282, 0.169633, 0.051783, -0.011481, 0.16485, 0.183244, 0.052777, -0.008608, 0.089462,
                         0.046452, 0.121041, 0.002399, 0.035399, 0.017824, 0.028471, 0.135922}},
                       4),
          from_columns({{1.0, 0.650623, 0.239846, 0.18633, 0.650623, 1.0, 0.268295, 0.24966, 0.239846, 0.268295, 1.0,
                         0.556723, 0.18633, 0.24966, 0.556723, 1.0},
                        {0.364342, 0.316895, 0.033727, 0.074316, 0.335467, 0.24228, 0.051283, -0.012304, 0.085107,
                         0.076631, 0.143831, 0.261678, 0.102643, 0.093261, 0.188579, 0.292722},
                        {0.132703, 0.151973, 0.05485, 0.051294, 0.078058, 0.104411, 0.011715, 0.063937, 0.046388,
                         0.061488, 0.113755, 0.069547, 0.038017, 0.149485, 0.08626, 0.033086}},
                       4)};
}

// The standardised model-free autocorrelations of individual s, lags 0..2.
inline LaggedArray model_free_phi(int s) {
  // Any s other than 1 selects the second individual; the two functions below choose in the same
  // way.
  if (s == 1)
    return from_columns({{1.0, 0.30775305848573714, 0.30775305848573714, 1.0},
                         {0.4667887719592185, -0.03598891323003889, 0.10233846427322027, 0.3938386355257327},
                         {0.2777975431170343, 0.005265307990785382, 0.05655508476595879, 0.12026363793915873}},
                        2);
  return from_columns({{1.0, 0.26994518751844804, 0.26994518751844815, 0.9999999999999999},
                       {0.5229724115380019, 0.01316164231555182, 0.09936069930322565, 0.37829487082641666},
                       {0.18336336202343098, 0.06933387789598683, 0.11084038449589317, 0.10502877057907854}},
                      2);
}

// SSR(Phi) and RMR(Phi) of individual s by lag.
struct PhiMeasures {
  // Lag 0 compares the two off-diagonal cells and later lags all four, and the RMR divides
  // accordingly. For individual 1, sqrt(0.00012022 / 2) = 0.00775 at lag 0 and sqrt(0.0085405 / 4)
  // = 0.0462 at lag 1.
  double ssr[3];
  double rmr[3];
};
inline PhiMeasures phi_measures(int s) {
  if (s == 1)
    return {{0.00012021983176652173, 0.00854050969380184, 0.0031442526076149065},
            {0.007753058485737152, 0.046207439048820485, 0.02803681779203422}};
  return {{0.0018065835066024953, 0.0023563176265815004, 0.010677368540976694},
          {0.030054812481551896, 0.024270958090800106, 0.05166567656814506}};
}

// The implied manifest matrices of the solution, lags 0..2:
// Lambda Phi(k) Lambda' (+ diag(eps) at lag 0).
inline LaggedArray implied_sigma() {
  const Matrix lambda = loadings();
  const LaggedArray p = phi();
  LaggedArray sigma(2, 4, 4, 0.0);
  for (int k = 0; k <= 2; ++k)
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        double v = 0.0;
        // Cell (1, 2) at lag 0 is 0.8 * (1.0 * 0.7 + 0.3 * 0.1) = 0.584. Row i goes with a and
        // column j with b, an order that matters from lag 1 on, where Phi(k) is not symmetric.
        for (int a = 1; a <= 2; ++a)
          for (int b = 1; b <= 2; ++b) v += lambda(i, a) * p(k, a, b) * lambda(j, b);
        // The diagonal at lag 0 is not exactly 1 for each variable: the second comes to 0.542 +
        // 0.5 = 1.042 and the third to 0.406 + 0.6 = 1.006.
        sigma(k, i, j) = v + (k == 0 && i == j ? eps()(i) : 0.0);
      }
  return sigma;
}

// SSR(P) of lags 0 and 1, and the mean squares (lag 0 over 12 cells, lag 1
// over 16, the whole over 28), of individual s against implied_sigma().
struct Discrepancy {
  // The sum at lag 0 takes in the diagonal, where 0.042 and 0.006 add 0.0018, although its mean
  // divides by the 12 off-diagonal cells.
  double ssr[2];
  double ms[2];
  // The sum of both ssr values. For individual 1 it is 0.010474 + 0.034880 = 0.045353, and
  // dividing by 12 + 16 = 28 cells gives overall_ms = 0.00162.
  double total;
  double overall_ms;
};
inline Discrepancy discrepancy(int s) {
  if (s == 1)
    return {{0.010473699079999997, 0.034879552076999984}, {0.0008728082566666664, 0.002179972004812499},
            0.04535325115699998, 0.0016197589698928564};
  return {{0.01504575619800001, 0.021034244318000002}, {0.0012538130165000007, 0.0013146402698750001},
          0.03608000051600001, 0.0012885714470000002};
}

}  // namespace two_individuals
