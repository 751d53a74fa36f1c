/*
 * Scores how far a loading matrix, and for some criteria the AR and MA sets, is from simple
 * structure. rotation_criterion_value looks up the name and calls the matching formula, supplying
 * the constants that depend on p and m. The Crawford-Ferguson family and MPARSIMAX share the row,
 * column and fourth-power sums of square_sums, while EPARSIMAX adds a diagonal-relative term for
 * each weight matrix. The functions keep no state between calls, so a line search can call them
 * repeatedly on changing copies.
 */
#include "rotation/rotation_criteria.h"

#include <cassert>
#include <cmath>
#include <ostream>
#include <string_view>

#include "util/fortran_format.h"

namespace {

// The sums of squares of a matrix seen through an element accessor, so that
// one lag of a weight set is scored in place.
struct SquareSums {
  double row = 0.0;  // Row(X) = sum_i (sum_j x_ij^2)^2
  double col = 0.0;  // Col(X) = sum_j (sum_i x_ij^2)^2
  double q = 0.0;    // Q(X)   = sum_i sum_j x_ij^4
};

// For the rows (1, 2) and (3, 0) the squares are (1, 4) and (9, 0). Then row = 5^2 + 9^2 = 106,
// col = 10^2 + 4^2 = 116 and q = 1 + 16 + 81 = 98.
template <typename Element>
SquareSums square_sums(int rows, int cols, Element x) {
  SquareSums sums;
  for (int i = 1; i <= rows; ++i) {
    double r = 0.0;
    for (int j = 1; j <= cols; ++j) r += x(i, j) * x(i, j);
    sums.row += r * r;
  }
  for (int j = 1; j <= cols; ++j) {
    double c = 0.0;
    for (int i = 1; i <= rows; ++i) c += x(i, j) * x(i, j);
    sums.col += c * c;
  }
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) {
      const double x2 = x(i, j) * x(i, j);
      sums.q += x2 * x2;
    }
  }
  return sums;
}

SquareSums square_sums(const Matrix& X) {
  return square_sums(X.rows(), X.cols(), [&](int i, int j) { return X(i, j); });
}

SquareSums square_sums(const Matrix3& set, int k) {
  return square_sums(set.dim2(), set.dim3(), [&](int i, int j) { return set(k, i, j); });
}

// Subtracting Q leaves only cross products of squares: Row - Q is twice the sum of products within
// rows, Col - Q the same within columns. A matrix with at most one non-zero element in each row
// and column therefore scores 0.
double row_column_complexity(const SquareSums& s, double w_r, double w_c) {
  return w_r * s.row + w_c * s.col - (w_r + w_c) * s.q;
}

// Per-matrix term of EPARSIMAX, for an m x m matrix seen through an accessor.
template <typename Element>
double weight_matrix_complexity(int m, Element x, std::ostream& report) {
  // This note is written on every call, so a caller that loops over lags gets one line per lag.
  if (m <= 1) {
    write_free(report, {std::string("Factor rotation is undefined for one-factor models.")});
    return 0.0;
  }
  // Two factors need their own formula: with a single off-diagonal element in each row and column,
  // R^2 equals R4 and C^2 equals C4, so the general term below would be 0 for every matrix.
  if (m == 2) {
    const double off = x(1, 2) * x(1, 2) + x(2, 1) * x(2, 1);
    return off / (x(1, 1) * x(1, 1)) + off / (x(2, 2) * x(2, 2));
  }
  // Term of i: (R^2 + C^2 - R4 - C4) / (2 x_ii^2) over the indices k != i of
  // row i (R, R4) and column i (C, C4).
  double value = 0.0;
  for (int i = 1; i <= m; ++i) {
    double R = 0.0, C = 0.0, R4 = 0.0, C4 = 0.0;
    for (int k = 1; k <= m; ++k) {
      if (k == i) continue;
      const double r2 = x(i, k) * x(i, k);
      const double c2 = x(k, i) * x(k, i);
      R += r2;
      C += c2;
      R4 += r2 * r2;
      C4 += c2 * c2;
    }
    // R^2 - R4 is twice the sum of products of different squares, which the 2 in the divisor
    // cancels. With squares 1 and 4 in the row, zeros in the column and x_ii = 1, the term is (25
    // - 17) / 2 = 4. The division makes a small diagonal element costly.
    value += (R * R + C * C - R4 - C4) / (2.0 * x(i, i) * x(i, i));
  }
  return value;
}

// Squared deviations from a target over the marked elements of a weight set.
double set_target_deviation(const Matrix3& set, const Matrix3& target, const IntMatrix3& mask) {
  assert(target.dim1() == set.dim1() && target.dim2() == set.dim2() && target.dim3() == set.dim3());
  assert(mask.dim1() == set.dim1() && mask.dim2() == set.dim2() && mask.dim3() == set.dim3());
  double s = 0.0;
  for (int j = 1; j <= set.dim3(); ++j) {
    for (int i = 1; i <= set.dim2(); ++i) {
      for (int k = 1; k <= set.dim1(); ++k) {
        // The target value of an unmarked cell has no influence on the sum.
        if (mask(k, i, j) == 0) continue;
        const double d = set(k, i, j) - target(k, i, j);
        s += d * d;
      }
    }
  }
  return s;
}

// The result is a view into the caller's characters and must not outlive them. A name of blanks
// only, or an empty one, gives an empty view.
std::string_view without_trailing_blanks(std::string_view name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

}  // namespace

// The dispatcher repeats this lookup on every evaluation, so a change of the name takes effect at
// the next call.
CriterionCode criterion_code(const std::string& name) {
  struct Row {
    std::string_view name;
    CriterionCode code;
  };
  static constexpr Row kNameTable[] = {
      {"CRAWFER", CriterionCode::CRAWFER},       {"CF-VARIMAX", CriterionCode::CF_VARIMAX},
      {"CF-QUARTIMAX", CriterionCode::CF_QUARTIMAX}, {"CF-FACPARSIM", CriterionCode::CF_FACPARSIM},
      {"CF-EQUAMAX", CriterionCode::CF_EQUAMAX}, {"CF-PARSIMAX", CriterionCode::CF_PARSIMAX},
      {"MINENT1", CriterionCode::MINENT1},       {"INFOMAX", CriterionCode::INFOMAX},
      {"GEOMIN", CriterionCode::GEOMIN},         {"TARGET", CriterionCode::TARGET},
      {"MPARSIMAX", CriterionCode::MPARSIMAX},   {"EPARSIMAX", CriterionCode::EPARSIMAX},
  };
  const std::string_view trimmed = without_trailing_blanks(name);
  for (const Row& row : kNameTable) {
    if (trimmed == row.name) return row.code;
  }
  return CriterionCode::unknown;
}

// The test also sends NaN to 0, and it avoids 0 * ln 0, which would be NaN. minent_criterion
// relies on both.
double x_log_x(double x) { return x > 0.0 ? x * std::log(x) : 0.0; }

double cf_criterion(const Matrix& X, double kappa) {
  // Written as a negated range test so that a NaN kappa is caught too. The 0 returned is not a
  // failure to RotGetFVal, which flags only negative values and NaN.
  if (!(kappa >= 0.0 && kappa <= 1.0)) return 0.0;
  const SquareSums s = square_sums(X);
  return kappa * s.col + (1.0 - kappa) * s.row - s.q;
}

double row_column_complexity(const Matrix& X, double w_r, double w_c) {
  return row_column_complexity(square_sums(X), w_r, w_c);
}

double mparsimax_criterion(const Vector& block_weights, const Matrix& L, const Matrix3* A, const Matrix3* B) {
  const int p = L.rows();
  const int m = L.cols();
  const int nA = A != nullptr ? A->dim1() : 0;
  const int nB = B != nullptr ? B->dim1() : 0;
  assert(block_weights.size() >= 1 + nA + nB);
  // Weights are taken in sequence and a null set takes none, so without A the first MA weight
  // directly follows the loading weight.
  int next_weight = 1;
  const double w_r = 1.0 / (m - 1);
  const double w_c = 1.0 / (p - 1);
  // Each block weight is spread over the number of elements of its matrix, so that a large matrix
  // does not dominate by size alone.
  double v = block_weights(next_weight++) / (p * m);
  double N = v * row_column_complexity(square_sums(L), w_r, w_c);
  // D collects the weights that N applies, which makes N / D a weighted mean: multiplying all
  // block weights by one factor changes nothing. For p = 6, m = 3 and a block weight of 1, D
  // starts at (0.5 + 0.2) / 18, about 0.039.
  double D = v * (w_r + w_c);
  const double w_weights = 1.0 / (m - 1);
  for (const Matrix3* set : {A, B}) {
    if (set == nullptr) continue;
    for (int k = 1; k <= set->dim1(); ++k) {
      v = block_weights(next_weight++) / (m * m);
      N += v * row_column_complexity(square_sums(*set, k), w_weights, w_weights);
      D += v * 2.0 / (m - 1);
    }
  }
  return N / D;
}

double weight_matrix_complexity(const Matrix& X, std::ostream& report) {
  return weight_matrix_complexity(X.cols(), [&](int i, int j) { return X(i, j); }, report);
}

double eparsimax_criterion(const Vector& block_weights, const Matrix& L, const Matrix3* A, const Matrix3* B,
                           std::ostream& report) {
  const int p = L.rows();
  const int m = L.cols();
  const int nA = A != nullptr ? A->dim1() : 0;
  const int nB = B != nullptr ? B->dim1() : 0;
  assert(block_weights.size() >= 1 + nA + nB);
  int next_weight = 1;
  // The casts prevent integer division, which would give 0 for p = 6 and m = 3 instead of 2 / 7.
  const double kappa = static_cast<double>(m - 1) / static_cast<double>(p + m - 2);
  // Unlike MPARSIMAX, the sum is not divided by the total weight, so scaling the block weights
  // scales the value.
  double value = block_weights(next_weight++) * cf_criterion(L, kappa);
  for (const Matrix3* set : {A, B}) {
    if (set == nullptr) continue;
    for (int k = 1; k <= set->dim1(); ++k) {
      const double w = block_weights(next_weight++);
      value += w * weight_matrix_complexity(set->dim3(), [&](int i, int j) { return (*set)(k, i, j); }, report);
    }
  }
  return value;
}

double minent_criterion(const Matrix& L) {
  const int p = L.rows();
  const int m = L.cols();
  double T = 0.0;
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= p; ++i) T += L(i, j) * L(i, j);
  }
  Matrix LSQ(p, m);
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= p; ++i) LSQ(i, j) = L(i, j) * L(i, j);
  }
  double D = 0.0;
  const double inverse_total = 1.0 / T;
  for (int j = 1; j <= m; ++j) {
    double c = 0.0;
    for (int i = 1; i <= p; ++i) c += LSQ(i, j);
    const double inverse_c = 1.0 / c;
    // In an all-zero column inverse_c is infinite and the products are NaN. x_log_x turns these
    // into 0, so such a column adds nothing to N, nor to D when T is positive.
    for (int i = 1; i <= p; ++i) LSQ(i, j) *= inverse_c;
    D += x_log_x(c * inverse_total);
  }
  double N = 0.0;
  for (int i = 1; i <= p; ++i) {
    for (int j = 1; j <= m; ++j) N += x_log_x(LSQ(i, j));
  }
  // D approaches 0 when one column holds nearly all of the sum of squares, and the ratio would
  // then be unstable. Otherwise N and D are both at most 0 up to rounding, so the ratio is not
  // negative.
  if (std::abs(D) < 1e-10) return 0.0;
  return N / D;
}

double infomax_criterion(const Matrix& L) {
  const int p = L.rows();
  const int m = L.cols();
  double T = 0.0;
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= p; ++i) T += L(i, j) * L(i, j);
  }
  // The cells, row sums and column sums are all divided by the same total, so each group of shares
  // adds up to 1.
  const double inverse_total = 1.0 / T;
  // ln m - sum_ij phi(l_ij^2 / T) + sum_i phi(r_i / T) + sum_j phi(c_j / T)
  double cells = 0.0;
  for (int i = 1; i <= p; ++i) {
    for (int j = 1; j <= m; ++j) cells += x_log_x(L(i, j) * L(i, j) * inverse_total);
  }
  double rows = 0.0;
  for (int i = 1; i <= p; ++i) {
    double r = 0.0;
    for (int j = 1; j <= m; ++j) r += L(i, j) * L(i, j);
    rows += x_log_x(r * inverse_total);
  }
  double cols = 0.0;
  for (int j = 1; j <= m; ++j) {
    double c = 0.0;
    for (int i = 1; i <= p; ++i) c += L(i, j) * L(i, j);
    cols += x_log_x(c * inverse_total);
  }
  // The 2 x 2 identity has T = 2 and all three sums equal to -ln 2, so the value is ln 2 + ln 2 -
  // ln 2 - ln 2 = 0. Four equal loadings give ln 2 instead.
  return std::log(static_cast<double>(m)) - cells + rows + cols;
}

double geomin_criterion(const Matrix& L, double epsilon) {
  const int p = L.rows();
  const int m = L.cols();
  if (p == 0) return 0.0;
  double value = 0.0;
  for (int i = 1; i <= p; ++i) {
    double product = 1.0;
    // A positive epsilon keeps one zero loading from wiping out the whole row. With epsilon 0.01
    // and squared loadings 0.64 and 0, the row adds the root of 0.65 * 0.01, about 0.081.
    for (int j = 1; j <= m; ++j) product *= epsilon + L(i, j) * L(i, j);
    value += std::pow(product, 1.0 / m);
  }
  return value;
}

double target_criterion(const Matrix& L, const Matrix& T, const IntMatrix& mask, const Matrix3* A,
                        const Matrix3* Atarget, const IntMatrix3* Amask, const Matrix3* B, const Matrix3* Btarget,
                        const IntMatrix3* Bmask, const Vector* target_weights) {
  assert(T.rows() == L.rows() && T.cols() == L.cols() && mask.rows() == L.rows() && mask.cols() == L.cols());
  double S_L = 0.0;
  for (int j = 1; j <= L.cols(); ++j) {
    for (int i = 1; i <= L.rows(); ++i) {
      if (mask(i, j) == 0) continue;
      const double d = L(i, j) - T(i, j);
      S_L += d * d;
    }
  }
  // With no set given, target_weights is ignored, even its loading weight.
  if (A == nullptr && B == nullptr) return S_L;
  // All three weights are required even when one set is null, because the positions are fixed:
  // w(3) belongs to B whether or not A is present.
  assert(target_weights != nullptr && target_weights->size() >= 3);
  const Vector& w = *target_weights;
  double value = w(1) * S_L;
  if (A != nullptr) {
    assert(Atarget != nullptr && Amask != nullptr);
    value += w(2) * set_target_deviation(*A, *Atarget, *Amask);
  }
  if (B != nullptr) {
    assert(Btarget != nullptr && Bmask != nullptr);
    value += w(3) * set_target_deviation(*B, *Btarget, *Bmask);
  }
  return value;
}

double rotation_criterion_value(const RotationCriterion& criterion, const Matrix& L, const Matrix3* A,
                                const Matrix3* B, std::ostream& report) {
  const double p = L.rows();
  const double m = L.cols();
  switch (criterion_code(criterion.name)) {
    case CriterionCode::CRAWFER: return cf_criterion(L, criterion.parameter);
    case CriterionCode::CF_VARIMAX: return cf_criterion(L, 1.0 / p);
    case CriterionCode::CF_QUARTIMAX: return cf_criterion(L, 0.0);
    case CriterionCode::CF_FACPARSIM: return cf_criterion(L, 1.0);
    // This kappa exceeds 1 when m > 2p, and cf_criterion then returns 0 whatever the loadings are.
    case CriterionCode::CF_EQUAMAX: return cf_criterion(L, m / (2.0 * p));
    case CriterionCode::CF_PARSIMAX: return cf_criterion(L, (m - 1.0) / (p + m - 2.0));
    case CriterionCode::MINENT1: return minent_criterion(L);
    case CriterionCode::INFOMAX: return infomax_criterion(L);
    case CriterionCode::GEOMIN: return geomin_criterion(L, criterion.parameter);
    case CriterionCode::TARGET:
      assert(criterion.T != nullptr && criterion.M != nullptr);
      return target_criterion(L, *criterion.T, *criterion.M, A, criterion.Atarget, criterion.Amask, B,
                              criterion.Btarget, criterion.Bmask, criterion.target_weights);
    case CriterionCode::MPARSIMAX:
      assert(criterion.block_weights != nullptr);
      return mparsimax_criterion(*criterion.block_weights, L, A, B);
    case CriterionCode::EPARSIMAX:
      assert(criterion.block_weights != nullptr);
      return eparsimax_criterion(*criterion.block_weights, L, A, B, report);
    case CriterionCode::unknown: break;
  }
  // Being negative, this value makes RotGetFVal set kCriterionFailed. A caller that evaluates the
  // criterion directly, as the rotations do for one factor, receives it as an ordinary result.
  return kUnknownCriterion;
}
