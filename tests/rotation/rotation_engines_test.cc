// The two rotation engines against GPArotation and against the invariants
// every rotation must keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>

#include "gparotation_reference.h"
#include "rotation/rotate_oblique.h"
#include "rotation/match_factors.h"
#include "rotation/planar_transformation.h"
#include "rotation/rotate_orthogonal.h"
#include "support/matrix_builders.h"
#include "util/fatal_stop.h"
#include "util/matrix_algebra.h"

namespace {

Matrix implied(const Matrix& L, const Matrix& S) { return multiply_transposed(multiply(L, S), L); }  // L S L'

void expect_near(const Matrix& X, const Matrix& Y, double tol) {
  ASSERT_EQ(X.rows(), Y.rows());
  ASSERT_EQ(X.cols(), Y.cols());
  for (int j = 1; j <= X.cols(); ++j)
    for (int i = 1; i <= X.rows(); ++i) EXPECT_NEAR(X(i, j), Y(i, j), tol) << "(" << i << "," << j << ")";
}

}  // namespace

// For every criterion GPArotation has (the Crawford-Ferguson family, McCammon's
// entropy, infomax, geomin, the partially specified target), both engines
// reach from the unrotated loadings a criterion value no worse than
// GPForth / GPFoblq from the identity, and keep L L' (orthogonal) or
// L Phi L' (oblique). Orthogonal rotations are oblique ones too, so the
// oblique engine must also reach GPForth's values; that covers McCammon's
// entropy, for which GPFoblq does not converge.
TEST(RotationEngines, ReachGPArotationValuesAndKeepTheImpliedCorrelations) {
  const GPArotationReference ref = read_gparotation_reference();
  ASSERT_FALSE(ref.values.empty());
  int compared = 0;
  for (const ReferenceValue& r : ref.values) {
    if (r.kind == "value") continue;
    const Matrix& L0 = ref.loadings.at(r.matrix);
    const Matrix& T = ref.targets.at(r.matrix);
    const IntMatrix M = target_mask(T);
    RotationCriterion criterion;
    criterion.name = r.criterion;
    criterion.parameter = r.parameter;
    if (r.criterion == "TARGET") {
      criterion.T = &T;
      criterion.M = &M;
    }
    const int m = L0.cols();
    for (const bool oblique : {false, true}) {
      if (!oblique && r.kind == "oblique") continue;
      SCOPED_TRACE(std::string(oblique ? "oblique engine, " : "orthogonal engine, ") + r.kind + " " + r.matrix +
                   " " + r.criterion + " " + std::to_string(r.parameter));
      std::ostringstream console, report;
      Matrix L = L0;
      RotationResult result;
      if (!oblique) {
        result = rotate_orthogonal(L, criterion, nullptr, console, report);
        expect_near(multiply_transposed(L, L), multiply_transposed(L0, L0), 1e-10);
      } else {
        Vector Phi = packed_of(identity_matrix(m));
        result = rotate_oblique(L, criterion, {&Phi}, nullptr, nullptr, console, report);
        expect_near(implied(L, symmetric_of(Phi, m)), multiply_transposed(L0, L0), 1e-10);
        for (int i = 1; i <= m; ++i) EXPECT_EQ(Phi(packed_index(i, i)), 1.0);
      }
      EXPECT_EQ(result.status, kRotationConverged);
      const double reached = rotation_criterion_value(criterion, L, nullptr, nullptr, report);
      EXPECT_LE(reached, r.value + 1e-6);
      EXPECT_NEAR(result.value, reached, 1e-9);
      ++compared;
    }
  }
  EXPECT_GE(compared, 60);
}

namespace {

const std::string kDashLine = " " + std::string(66, '-') + "\n";
const std::string kColumnLine = " Cycle          FunVal        MinDelta        MaxDelta  BMin  BMax\n";

// The trace of a call without pairs whose criterion value is 1.
std::string one_factor_trace() {
  const std::string cycle_tail = "  1.000000000000****************  0.000000000000******     0\n";
  return kDashLine + kColumnLine + kDashLine + "     1" + cycle_tail + "     2" + cycle_tail + kDashLine +
         " " + "      Switched to Minimum Bracketing Procedure...\n" + kDashLine + "     3" + cycle_tail + kDashLine;
}

Matrix column_of(std::initializer_list<double> values) {
  Matrix L(static_cast<int>(values.size()), 1);
  int i = 0;
  for (double v : values) L(++i, 1) = v;
  return L;
}

}  // namespace

// One factor: nothing to rotate. Two empty grid cycles and one bracketing
// cycle; the value is the criterion of the given loadings, not the one an
// earlier rotation left.
TEST(RotationEngines, OneFactorRunsThreeEmptyCyclesAndScoresTheGivenLoadings) {
  const GPArotationReference ref = read_gparotation_reference();
  RotationCriterion criterion;
  criterion.name = "CF-VARIMAX";  // kappa 1/2 for two variables: value 1 for (1, 1)
  std::ostringstream console, report, trace;
  {
    Matrix earlier = ref.loadings.at("L6x2");
    rotate_orthogonal(earlier, criterion, nullptr, console, report);
  }
  console.str("");
  Matrix L = column_of({-1.0, -1.0});
  const RotationResult orthogonal = rotate_orthogonal(L, criterion, &trace, console, report);
  EXPECT_EQ(orthogonal.value, 1.0);
  EXPECT_EQ(orthogonal.cycles, 3);
  EXPECT_EQ(orthogonal.status, kRotationConverged);
  EXPECT_EQ(L, column_of({1.0, 1.0}));  // sorted and reflected
  EXPECT_EQ(trace.str(), one_factor_trace());
  const std::string progress = "+* Function Value:    1.000000000000\n";
  EXPECT_EQ(console.str(), progress + progress + progress);

  trace.str("");
  console.str("");
  L = column_of({-1.0, -1.0});
  Vector Phi(1, 1.0);
  const RotationResult oblique = rotate_oblique(L, criterion, {&Phi}, nullptr, &trace, console, report);
  EXPECT_EQ(oblique.value, 1.0);
  EXPECT_EQ(oblique.cycles, 3);
  EXPECT_EQ(oblique.status, kRotationConverged);
  EXPECT_EQ(L, column_of({-1.0, -1.0}));  // no target: left as it is
  EXPECT_EQ(trace.str(), one_factor_trace());
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(report.str(), "");
}

// A criterion that is the same for every rotation (CRAWFER with kappa outside
// [0, 1], or a target that marks no cell) gives no reason to move: both
// engines leave the factors as they are and settle after three cycles.
TEST(RotationEngines, ConstantCriterionLeavesTheSolutionAndSettles) {
  const GPArotationReference ref = read_gparotation_reference();
  const Matrix& L0 = ref.loadings.at("L9x3");
  const Matrix T(9, 3, 0.3);
  const IntMatrix no_cell(9, 3, 0);
  struct Case {
    const char* name;
    double parameter;
    bool with_target;
  };
  for (const Case& c : {Case{"CRAWFER", 1.5, false}, Case{"TARGET", 0.0, true}}) {
    SCOPED_TRACE(c.name);
    RotationCriterion criterion;
    criterion.name = c.name;
    criterion.parameter = c.parameter;
    if (c.with_target) {
      criterion.T = &T;
      criterion.M = &no_cell;
    }
    std::ostringstream console, report;
    Matrix L = L0;
    const RotationResult orthogonal = rotate_orthogonal(L, criterion, nullptr, console, report);
    EXPECT_EQ(orthogonal.status, kRotationConverged);
    EXPECT_EQ(orthogonal.cycles, 3);
    EXPECT_EQ(orthogonal.value, 0.0);
    // Without a target the columns are sorted and reflected; with the
    // unmarked target (marked values sum to 0) the sign rule reflects the
    // third column, whose cross-product with the 0.3s is negative.
    Matrix expected = L0;
    if (c.with_target) {
      for (int i = 1; i <= 9; ++i) expected(i, 3) = -expected(i, 3);
    } else {
      sort_and_reflect_factors(expected);
    }
    EXPECT_EQ(L, expected);

    L = L0;
    Vector Phi = packed_of(identity_matrix(3));
    const RotationResult oblique = rotate_oblique(L, criterion, {&Phi}, nullptr, nullptr, console, report);
    EXPECT_EQ(oblique.status, kRotationConverged);
    EXPECT_EQ(oblique.cycles, 3);
    EXPECT_EQ(oblique.value, 0.0);
    if (!c.with_target) expected = L0;
    EXPECT_EQ(L, expected);
    EXPECT_EQ(Phi, packed_of(identity_matrix(3)));
  }
}

// A criterion without a value stops the run with the engines' message.
TEST(RotationEngines, UndefinedCriterionStopsTheRun) {
  Matrix L(3, 2, 0.5);
  L(2, 1) = std::numeric_limits<double>::quiet_NaN();
  RotationCriterion criterion;
  criterion.name = "CF-QUARTIMAX";
  std::ostringstream console, report;
  Matrix orthogonal = L;
  EXPECT_THROW(rotate_orthogonal(orthogonal, criterion, nullptr, console, report), FatalStop);
  EXPECT_EQ(console.str(), " * Error: RotGetFVal failed!\n");
  console.str("");
  Vector Phi = packed_of(identity_matrix(2));
  EXPECT_THROW(rotate_oblique(L, criterion, {&Phi}, nullptr, nullptr, console, report), FatalStop);
  EXPECT_EQ(console.str(), " * Error: RotGetFVal failed!\n");
}

TEST(RotationEngines, CycleLimitInTheGridPhaseStillSwitches) {
  const GPArotationReference ref = read_gparotation_reference();
  RotationCriterion criterion;
  criterion.name = "GEOMIN";
  criterion.parameter = 0.01;
  std::ostringstream console, report, trace;
  Matrix L = ref.loadings.at("L6x2");
  const RotationResult orthogonal = rotate_orthogonal(L, criterion, &trace, console, report, 1);
  EXPECT_EQ(orthogonal.status, kRotationNotConverged);
  EXPECT_EQ(orthogonal.cycles, 1);
  const std::string text = trace.str();
  EXPECT_NE(text.find("Switched to Minimum Bracketing Procedure..."), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 1 + 3 + 1);  // head, cycle, switch, dash

  L = ref.loadings.at("L6x2");
  Vector Phi = packed_of(identity_matrix(2));
  const RotationResult oblique = rotate_oblique(L, criterion, {&Phi}, nullptr, nullptr, console, report, 2);
  EXPECT_EQ(oblique.status, kRotationNotConverged);
  EXPECT_EQ(oblique.cycles, 2);
}

TEST(RotationEngines, OrthogonalWithoutTargetSortsAndReflects) {
  const GPArotationReference ref = read_gparotation_reference();
  RotationCriterion criterion;
  criterion.name = "CF-VARIMAX";
  std::ostringstream console, report;
  Matrix L = ref.loadings.at("L9x3");
  for (int i = 1; i <= 9; ++i) L(i, 1) = -L(i, 1);
  rotate_orthogonal(L, criterion, nullptr, console, report);
  double previous = std::numeric_limits<double>::max();
  for (int j = 1; j <= 3; ++j) {
    double squares = 0.0, sum = 0.0;
    for (int i = 1; i <= 9; ++i) {
      squares += L(i, j) * L(i, j);
      sum += L(i, j);
    }
    EXPECT_LE(squares, previous);
    EXPECT_GE(sum, 0.0);
    previous = squares;
  }
}

namespace {

// A two-factor dynamic solution: loadings, AR and MA weights of lag 1, Psi and
// lagged factor correlations of lags 0..2 (lag 0 = Phi).
struct DynamicSolution {
  Matrix L;
  Vector Phi = packed_of(identity_matrix(2));
  Matrix3 A{1, 2, 2};
  Matrix3 B{1, 2, 2};
  Matrix Psi{2, 2};
  LaggedArray lags{2, 2, 2};

  explicit DynamicSolution(const Matrix& loadings) : L(loadings) {
    A(1, 1, 1) = 0.5;
    A(1, 1, 2) = 0.1;
    A(1, 2, 1) = 0.2;
    A(1, 2, 2) = 0.3;
    B(1, 1, 1) = 0.2;
    B(1, 1, 2) = 0.05;
    B(1, 2, 1) = 0.1;
    B(1, 2, 2) = 0.15;
    Psi(1, 1) = 0.6;
    Psi(2, 2) = 0.7;
    Psi(1, 2) = Psi(2, 1) = 0.1;
    lags(0, 1, 1) = lags(0, 2, 2) = 1.0;
    lags(1, 1, 1) = 0.5;
    lags(1, 1, 2) = 0.2;
    lags(1, 2, 1) = 0.15;
    lags(1, 2, 2) = 0.35;
    lags(2, 1, 1) = 0.25;
    lags(2, 1, 2) = 0.1;
    lags(2, 2, 1) = 0.05;
    lags(2, 2, 2) = 0.12;
  }
  CarriedMatrices carried() { return {&Phi, &A, &B, &Psi, &lags}; }
  Matrix lag(int k) const { return lag_block(lags, k); }
  Matrix weight_times_phi(const Matrix3& W) const { return multiply(lag_block(W, 1), symmetric_of(Phi, 2)); }
};

}  // namespace

// The oblique engine carries its transformations through the whole dynamic
// solution: L Phi_k L', L Psi L', L A Phi L' and L B Phi L' stay as they were,
// and the criterion does not rise.
TEST(RotationEngines, ObliqueRotationCarriesTheDynamicSolution) {
  const GPArotationReference ref = read_gparotation_reference();
  Matrix3 Atarget(1, 2, 2, 9.0), Btarget(1, 2, 2, 9.0);
  IntMatrix3 Amask(1, 2, 2, 0), Bmask(1, 2, 2, 0);
  Atarget(1, 1, 2) = 0.0;
  Amask(1, 1, 2) = 1;
  Btarget(1, 2, 1) = 0.0;
  Bmask(1, 2, 1) = 1;
  const Matrix& T = ref.targets.at("L6x2");
  const IntMatrix M = target_mask(T);
  const Vector target_weights(3, 1.0);
  const Vector block_weights(3, 1.0);
  for (const char* name : {"MPARSIMAX", "EPARSIMAX", "TARGET", "GEOMIN"}) {
    SCOPED_TRACE(name);
    RotationCriterion criterion;
    criterion.name = name;
    criterion.parameter = 0.01;
    criterion.T = &T;
    criterion.M = &M;
    criterion.Atarget = &Atarget;
    criterion.Amask = &Amask;
    criterion.Btarget = &Btarget;
    criterion.Bmask = &Bmask;
    criterion.target_weights = &target_weights;
    criterion.block_weights = &block_weights;
    DynamicSolution s(ref.loadings.at("L6x2"));
    const DynamicSolution before = s;
    std::ostringstream console, report;
    const bool scores_sets = std::string(name) != "GEOMIN";
    const double start = rotation_criterion_value(criterion, s.L, scores_sets ? &s.A : nullptr,
                                                  scores_sets ? &s.B : nullptr, report);
    const RotationResult result = rotate_oblique(s.L, criterion, s.carried(), nullptr, nullptr, console, report);
    EXPECT_EQ(result.status, kRotationConverged);
    const double reached = rotation_criterion_value(criterion, s.L, scores_sets ? &s.A : nullptr,
                                                    scores_sets ? &s.B : nullptr, report);
    EXPECT_LT(reached, start);
    EXPECT_NEAR(result.value, reached, 1e-9);
    expect_near(implied(s.L, symmetric_of(s.Phi, 2)), implied(before.L, symmetric_of(before.Phi, 2)), 1e-10);
    for (int k = 0; k <= 2; ++k) expect_near(implied(s.L, s.lag(k)), implied(before.L, before.lag(k)), 1e-10);
    expect_near(implied(s.L, s.Psi), implied(before.L, before.Psi), 1e-10);
    expect_near(implied(s.L, s.weight_times_phi(s.A)), implied(before.L, before.weight_times_phi(before.A)), 1e-10);
    expect_near(implied(s.L, s.weight_times_phi(s.B)), implied(before.L, before.weight_times_phi(before.B)), 1e-10);
    expect_near(symmetric_of(s.Phi, 2), s.lag(0), 1e-12);
    EXPECT_EQ(console.str(), "");
  }
}

// With a target whose marked values sum to 0, the final sign rule reflects
// every factor that runs against the target over all rows, except the
// factors the caller exempts.
TEST(RotationEngines, NonreflectionFlagsSpareFactorsFromTheFinalSignRule) {
  const GPArotationReference ref = read_gparotation_reference();
  Matrix T(6, 2, 9.0);
  IntMatrix M(6, 2, 0);
  for (int i = 1; i <= 3; ++i) {
    T(i, 2) = 0.0;
    M(i, 2) = 1;
    T(i + 3, 1) = 0.0;
    M(i + 3, 1) = 1;
  }
  RotationCriterion criterion;
  criterion.name = "CF-QUARTIMAX";
  criterion.T = &T;
  criterion.M = &M;
  Matrix L0 = ref.loadings.at("L6x2");
  for (int i = 1; i <= 6; ++i) L0(i, 1) = -L0(i, 1);
  std::ostringstream console, report;
  IntVector exempt(2);
  exempt(1) = 1;
  Matrix spared = L0, reflected = L0;
  Vector Phi_spared = packed_of(identity_matrix(2)), Phi_reflected = packed_of(identity_matrix(2));
  rotate_oblique(spared, criterion, {&Phi_spared}, &exempt, nullptr, console, report);
  rotate_oblique(reflected, criterion, {&Phi_reflected}, nullptr, nullptr, console, report);
  double column_sum = 0.0;
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(spared(i, 1), -reflected(i, 1));
    EXPECT_EQ(spared(i, 2), reflected(i, 2));
    column_sum += reflected(i, 1);
  }
  EXPECT_GT(column_sum, 0.0);
  EXPECT_EQ(Phi_spared(2), -Phi_reflected(2));
}

// Under TARGET the factors are matched to the target before every cycle and
// at the end: loadings whose factors come traded and reflected reach the
// same solution as the loadings in order. A factor whose marked target cells
// are all 0 keeps whatever sign it has, so the columns are compared with
// positive column sums.
TEST(RotationEngines, TargetRotationLinesTheFactorsUp) {
  const GPArotationReference ref = read_gparotation_reference();
  for (const char* name : {"L6x2", "L9x3"}) {
    SCOPED_TRACE(name);
    const Matrix& L0 = ref.loadings.at(name);
    const Matrix& T = ref.targets.at(name);
    const IntMatrix M = target_mask(T);
    const int p = L0.rows(), m = L0.cols();
    Matrix scrambled(p, m);
    for (int i = 1; i <= p; ++i) {
      scrambled(i, 1) = -L0(i, 2);
      scrambled(i, 2) = L0(i, 1);
      for (int j = 3; j <= m; ++j) scrambled(i, j) = L0(i, j);
    }
    RotationCriterion criterion;
    criterion.name = "TARGET";
    criterion.T = &T;
    criterion.M = &M;
    std::ostringstream console, report;
    for (const bool oblique : {false, true}) {
      SCOPED_TRACE(oblique ? "oblique" : "orthogonal");
      Matrix in_order = L0, traded = scrambled;
      Vector Phi1 = packed_of(identity_matrix(m)), Phi2 = packed_of(identity_matrix(m));
      if (oblique) {
        rotate_oblique(in_order, criterion, {&Phi1}, nullptr, nullptr, console, report);
        rotate_oblique(traded, criterion, {&Phi2}, nullptr, nullptr, console, report);
      } else {
        rotate_orthogonal(in_order, criterion, nullptr, console, report);
        rotate_orthogonal(traded, criterion, nullptr, console, report);
      }
      for (Matrix* X : {&in_order, &traded}) {
        Vector& Phi = X == &in_order ? Phi1 : Phi2;
        for (int j = 1; j <= m; ++j) {
          double sum = 0.0;
          for (int i = 1; i <= p; ++i) sum += (*X)(i, j);
          if (sum < 0.0) reflect_factor(*X, j, {&Phi});
        }
      }
      expect_near(traded, in_order, 1e-5);
      if (oblique) {
        for (int k = 1; k <= packed_size(m); ++k) EXPECT_NEAR(Phi1(k), Phi2(k), 1e-5);
      }
    }
  }
}
