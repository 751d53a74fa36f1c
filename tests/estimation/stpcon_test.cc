#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "estimation/stpcon.h"
#include "util/fatal_stop.h"
#include "util/matrix_helpers.h"

namespace {

inline constexpr double kWide = 1e10;

// A quadratic model min 0.5 d'Hd - g'd subject to C'd = v (or one-signed),
// packed as the cross-products build it.
struct Quadratic {
  int npar;
  int nc;
  Matrix H;       // (npar, npar)
  Matrix C;       // (npar, nc)
  Vector g;       // (npar)
  Vector v;       // (nc)
  double constant = 1.0;
  Vector x;       // current parameters
  Vector Plo;     // (npar + nc)
  Vector Pup;

  Quadratic(int np, int ncon)
      : npar(np), nc(ncon), H(np, np, 0.0), C(np, ncon, 0.0), g(np, 0.0), v(ncon, 0.0), x(np, 0.0),
        Plo(np + ncon, -kWide), Pup(np + ncon, kWide) {}

  int n() const { return npar + nc + 1; }
  Vector packed() const {
    const int N = n();
    Vector A(N * (N + 1) / 2, 0.0);
    for (int a = 1; a <= npar; ++a) {
      for (int b = 1; b <= a; ++b) A(packed_index(a, b)) = H(a, b);
    }
    for (int k = 1; k <= nc; ++k) {
      for (int t = 1; t <= npar; ++t) A(packed_index(npar + k, t)) = C(t, k);
      A(packed_index(N, npar + k)) = v(k);
    }
    for (int t = 1; t <= npar; ++t) A(packed_index(N, t)) = g(t);
    A(packed_index(N, N)) = constant;
    return A;
  }
};

struct StepResult {
  Vector H;
  Vector D;
  Vector x;
  Vector V;
  IntVector INA;
  IntVector INB;
  StpconCounters counters;
  std::string report;
};

StepResult step(const Quadratic& q) {
  StepResult r;
  r.H = q.packed();
  r.x = q.x;
  std::ostringstream report;
  STPCON(r.H, r.D, r.x, q.Plo, q.Pup, q.n(), q.nc, r.V, r.counters, r.INA, r.INB, report);
  r.report = report.str();
  return r;
}

// The KKT system of the equality-constrained step with the parameters in
// `held` fixed at a zero step, solved directly by LU:
// [H C; C' 0] [d; lambda] = [g; v] over the free parameters.
void solve_kkt(const Quadratic& q, const IntVector& held, Vector& d, Vector& lambda) {
  std::vector<int> free;  // the parameters that move
  for (int t = 1; t <= q.npar; ++t) {
    if (held(t) == 0) free.push_back(t);
  }
  auto index = [&](int a) { return free[static_cast<std::size_t>(a - 1)]; };
  const int nf = static_cast<int>(free.size());
  const int m = nf + q.nc;
  Matrix K(m, m, 0.0);
  Matrix rhs(m, 1, 0.0);
  for (int a = 1; a <= nf; ++a) {
    for (int b = 1; b <= nf; ++b) K(a, b) = q.H(index(a), index(b));
    for (int k = 1; k <= q.nc; ++k) {
      K(a, nf + k) = q.C(index(a), k);
      K(nf + k, a) = q.C(index(a), k);
    }
    rhs(a, 1) = q.g(index(a));
  }
  for (int k = 1; k <= q.nc; ++k) rhs(nf + k, 1) = q.v(k);
  Matrix solution(m, 1, 0.0);
  ASSERT_EQ(solve_linear_system_multi_rhs(m, 1, K, solution, rhs), 0);
  d.assign(q.npar, 0.0);
  for (int a = 1; a <= nf; ++a) d(index(a)) = solution(a, 1);
  lambda.assign(q.nc, 0.0);
  for (int k = 1; k <= q.nc; ++k) lambda(k) = solution(nf + k, 1);
}

void expect_step(const StepResult& r, const Vector& d, const Vector& lambda, double tolerance) {
  for (int t = 1; t <= d.size(); ++t) EXPECT_NEAR(r.D(t), d(t), tolerance) << "parameter " << t;
  for (int k = 1; k <= lambda.size(); ++k) EXPECT_NEAR(r.D(d.size() + k), lambda(k), tolerance) << "multiplier " << k;
}

// A positive definite information block from a fixed formula.
Quadratic random_problem(int npar, int nc, int seed) {
  Quadratic q(npar, nc);
  Matrix J(npar + 3, npar, 0.0);
  for (int i = 1; i <= npar + 3; ++i) {
    for (int j = 1; j <= npar; ++j) J(i, j) = std::sin(1.3 * i + 2.1 * j + seed) + (i == j ? 1.0 : 0.0);
  }
  for (int a = 1; a <= npar; ++a) {
    for (int b = 1; b <= npar; ++b) {
      for (int i = 1; i <= npar + 3; ++i) q.H(a, b) += J(i, a) * J(i, b);
    }
    q.g(a) = std::cos(0.7 * a + seed);
  }
  for (int k = 1; k <= nc; ++k) {
    for (int t = 1; t <= npar; ++t) q.C(t, k) = std::sin(0.9 * t * k + seed + 0.3);
    q.v(k) = 0.2 * std::cos(k + seed);
  }
  return q;
}

TEST(STPCON, UnconstrainedInteriorStepIsTheNewtonStep) {
  Quadratic q = random_problem(4, 0, 1);
  const StepResult r = step(q);
  Vector d, lambda;
  solve_kkt(q, IntVector(4, 0), d, lambda);
  expect_step(r, d, lambda, 1e-12);
  for (int t = 1; t <= 4; ++t) {
    EXPECT_EQ(r.INB(t), kStpconFree);
    EXPECT_EQ(r.INA(t), 1);
    EXPECT_EQ(r.V(t), q.H(t, t));
  }
  EXPECT_EQ(r.counters.nrep + r.counters.nrec + r.counters.naic + r.counters.nacb + r.counters.ninc, 0);
  EXPECT_EQ(r.report, "");
  // The parameter block is left as the inverse of H, and H(n, n) reduced by g'd.
  Matrix inverse(4, 4, 0.0);
  ASSERT_EQ(invert_matrix_lu(q.H, inverse), 0);
  for (int a = 1; a <= 4; ++a) {
    for (int b = 1; b <= a; ++b) EXPECT_NEAR(r.H(packed_index(a, b)), inverse(a, b), 1e-12);
  }
  double gd = 0.0;
  for (int t = 1; t <= 4; ++t) gd += q.g(t) * d(t);
  EXPECT_NEAR(r.H(packed_index(5, 5)), q.constant - gd, 1e-12);
}

// Equality constraints with free multipliers, some parameters held at a
// bound, against the KKT system solved directly.
TEST(STPCON, EqualityConstrainedStepsWithActiveBoundsMatchTheKktSolution) {
  struct Case {
    const char* what;
    int npar;
    int nc;
    int seed;
    int at_lower;  // parameter held at its lower bound (0: none)
    int at_upper;
  };
  const Case cases[] = {
      {"one constraint", 3, 1, 2, 0, 0},
      {"three constraints", 6, 3, 5, 0, 0},
      {"two constraints, a parameter at its lower bound", 5, 2, 7, 2, 0},
      {"two constraints, bounds both ways", 6, 2, 11, 1, 4},
      {"a parameter at its upper bound, no constraints", 4, 0, 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quadratic q = random_problem(c.npar, c.nc, c.seed);
    IntVector held(c.npar, 0);
    if (c.at_lower > 0) held(c.at_lower) = -1;
    if (c.at_upper > 0) held(c.at_upper) = 1;
    Vector d, lambda;
    solve_kkt(q, held, d, lambda);
    // Make every held parameter's reduced gradient point out of its interval,
    // so the held set is the solution's active set; changing g_t leaves the
    // reduced system unchanged.
    for (int t = 1; t <= c.npar; ++t) {
      if (held(t) == 0) continue;
      double mu = q.g(t);
      for (int s = 1; s <= c.npar; ++s) mu -= q.H(t, s) * d(s);
      for (int k = 1; k <= c.nc; ++k) mu -= q.C(t, k) * lambda(k);
      if (held(t) * mu < 0.0) q.g(t) -= 2.0 * mu;  // outward: negative at a lower bound
      if (held(t) == -1) { q.x(t) = 0.0; q.Plo(t) = 0.0; }
      if (held(t) == 1) { q.x(t) = 0.0; q.Pup(t) = 0.0; }
    }
    const StepResult r = step(q);
    expect_step(r, d, lambda, 1e-10);
    for (int t = 1; t <= c.npar; ++t) EXPECT_EQ(r.INB(t), held(t) == 0 ? kStpconFree : kStpconHeld) << t;
    for (int k = 1; k <= c.nc; ++k) EXPECT_EQ(r.INB(c.npar + k), kStpconFree);
    EXPECT_EQ(r.counters.nacb, (c.at_lower > 0) + (c.at_upper > 0));
    EXPECT_EQ(r.counters.nrep + r.counters.nrec + r.counters.naic + r.counters.ninc, 0);
    EXPECT_EQ(r.report, "");
  }
}

TEST(STPCON, BoundsFixingSnappingAndShortening) {
  {
    SCOPED_TRACE("equal bounds fix a parameter");
    Quadratic q = random_problem(3, 0, 4);
    q.x(2) = 0.3;
    q.Plo(2) = 0.3;
    q.Pup(2) = 0.3;
    const StepResult r = step(q);
    EXPECT_EQ(r.INB(2), kStpconHeld);
    EXPECT_EQ(r.INA(2), 0);
    EXPECT_EQ(r.D(2), 0.0);
    EXPECT_EQ(r.counters.nacb, 1);
    IntVector held(3, 0);
    held(2) = 1;
    Vector d, lambda;
    solve_kkt(q, held, d, lambda);
    expect_step(r, d, lambda, 1e-12);
  }
  {
    SCOPED_TRACE("within 5e-7 below the lower bound: moved onto it");
    Quadratic q = random_problem(2, 0, 4);
    q.Plo(1) = 1.0;
    q.x(1) = 1.0 - 4e-7;
    q.x(2) = 0.5;
    EXPECT_EQ(step(q).x(1), 1.0);
  }
  {
    // One parameter with H = 2, g = 2 (unconstrained step 1) from 0.
    SCOPED_TRACE("a parameter at its lower bound moves only inward");
    for (const double g : {-2.0, 2.0}) {
      Quadratic q(1, 0);
      q.H(1, 1) = 2.0;
      q.g(1) = g;
      q.Plo(1) = 0.0;
      const StepResult r = step(q);
      EXPECT_EQ(r.INB(1), g > 0 ? kStpconFree : kStpconHeld) << g;
      EXPECT_EQ(r.D(1), g > 0 ? 1.0 : 0.0) << g;
      EXPECT_EQ(r.counters.nacb, g > 0 ? 0 : 1) << g;
    }
  }
  {
    // Unconstrained step (1, 1) from (0, 0) with the first parameter below
    // 0.25: both steps shortened to a quarter.
    SCOPED_TRACE("a step past a bound is shortened for every parameter");
    Quadratic q(2, 0);
    q.H(1, 1) = 2.0;
    q.H(2, 2) = 4.0;
    q.g(1) = 2.0;
    q.g(2) = 4.0;
    q.Pup(1) = 0.25;
    const StepResult r = step(q);
    EXPECT_DOUBLE_EQ(r.D(1), 0.25);
    EXPECT_DOUBLE_EQ(r.D(2), 0.25);
    EXPECT_EQ(r.INB(1), kStpconFree);
    EXPECT_EQ(r.INB(2), kStpconFree);
  }
}

TEST(STPCON, IdenticalColumnsLeaveTheSecondRedundantWithoutWarning) {
  Quadratic q(2, 0);
  q.H.fill(2.0);  // two copies of one Jacobian column
  q.g(1) = 1.0;
  q.g(2) = 1.0;
  const StepResult r = step(q);
  EXPECT_EQ(r.INB(1) + r.INB(2), kStpconFree + kStpconRedundant);
  EXPECT_EQ(r.counters.nrep, 1);
  EXPECT_DOUBLE_EQ(r.D(1) + r.D(2), 0.5);
  EXPECT_EQ(r.report, "");
}

// The inequality C'd <= v with a multiplier >= 0 (bounds (0, 1e10)).
TEST(STPCON, InequalityConstraintIsActiveOnlyWhenTheStepViolatesIt) {
  struct Case {
    const char* what;
    double v;
    double d1;
    double lambda;
    int code;
    int naic;
  };
  // H = 2I, g = (2, 2): the unconstrained step is (1, 1); C = (1, 0).
  const Case cases[] = {
      {"violated: active, d1 on the constraint", 0.5, 0.5, 1.0, kStpconHeld, 1},
      {"satisfied: inactive", 2.0, 1.0, 0.0, kStpconFree, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quadratic q(2, 1);
    q.H(1, 1) = 2.0;
    q.H(2, 2) = 2.0;
    q.g.fill(2.0);
    q.C(1, 1) = 1.0;
    q.v(1) = c.v;
    q.Plo(3) = 0.0;
    const StepResult r = step(q);
    EXPECT_NEAR(r.D(1), c.d1, 1e-14);
    EXPECT_NEAR(r.D(2), 1.0, 1e-14);
    EXPECT_NEAR(r.D(3), c.lambda, 1e-14);
    EXPECT_EQ(r.INB(3), c.code);
    EXPECT_EQ(r.counters.naic, c.naic);
    EXPECT_EQ(r.counters.ninc + r.counters.nrec, 0);
  }
}

// A second copy of an equality constraint has nothing left to pivot on once
// the first has entered: it is redundant (code 0, nrec), without a warning.
TEST(STPCON, DuplicateEqualityConstraintIsRedundant) {
  Quadratic q(2, 2);
  q.H(1, 1) = 2.0;
  q.H(2, 2) = 2.0;
  q.g.fill(2.0);
  q.C(1, 1) = 1.0;
  q.C(1, 2) = 1.0;  // the same row twice
  q.v(1) = 0.5;
  q.v(2) = 0.5;
  const StepResult r = step(q);
  EXPECT_EQ(r.counters.nrec, 1);
  EXPECT_NEAR(r.D(1), 0.5, 1e-12);
  EXPECT_NEAR(r.D(2), 1.0, 1e-12);
  EXPECT_EQ(r.INB(3) + r.INB(4), kStpconFree + kStpconRedundant);
  EXPECT_EQ(r.report, "");
}

TEST(STPCON, InputErrorsStopTheRunWithTheirMessages) {
  struct Case {
    const char* what;
    int npar;
    int nc;
    int n;  // order passed
    double x1;
    double lo3;
    double up3;
    double h11;
    const char* message;
  };
  const Case cases[] = {
      {"negative counts", 2, 1, 1, 0.0, -kWide, kWide, 1.0,
       "\n\n NEGATIVE NO. OF PARAMETERS OR CONSTRAINTS:     -1    1\n ERROR IN CALL TO STPCON\n"},
      {"6e-7 below the lower bound", 2, 1, 4, -6e-7, -kWide, kWide, 1.0,
       "\n\n INCORRECT BOUNDS ON PARAMETER   1     0.000     <  -0.6000E-06 <   0.1000E+11\n ERROR IN CALL TO STPCON\n"},
      {"negative diagonal", 2, 1, 4, 0.0, -kWide, kWide, -2.0,
       "\n\n    1TH DIAGONAL ELEMENT OF INFORMATION MATRIX < 0 :   -2.000    \n ERROR IN CALL TO STPCON\n"},
      {"multiplier bounds (0.5, 1)", 2, 1, 4, 0.0, 0.5, 1.0, 1.0,
       "\n\n INCORRECT BOUNDS ON LAGRANGE MULTIPLIER  3    0.5000     <    1.000    \n ERROR IN CALL TO STPCON\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quadratic q(c.npar, c.nc);
    q.H(1, 1) = c.h11;
    q.H(2, 2) = 1.0;
    q.Plo(1) = 0.0;
    q.x(1) = c.x1;
    q.Plo(3) = c.lo3;
    q.Pup(3) = c.up3;
    Vector H = q.packed();
    if (c.n != q.n()) H.assign(c.n * (c.n + 1) / 2, 0.0);
    Vector D, x = q.x, V;
    IntVector INA, INB;
    StpconCounters counters;
    std::ostringstream report;
    EXPECT_THROW(STPCON(H, D, x, q.Plo, q.Pup, c.n, c.nc, V, counters, INA, INB, report), FatalStop);
    EXPECT_EQ(report.str(), c.message);
  }
}

}  // namespace
