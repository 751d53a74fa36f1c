/*
 * Runs the whole estimation through efa_estimate and checks its solutions, status codes and
 * printed report. run_efa() supplies the fixed options and variable names, captures the report and
 * the console text in separate streams and returns them with the estimates in an EfaRun. The tests
 * tell three outcomes apart by status: 0 for convergence inside the bounds, 1 for convergence with
 * a unique variance on the boundary and -1 for failure. Up to four starting points are tried, so
 * the number of iteration tables in the report shows how many were used.
 */
#include "efa/efa_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "efa/efa_discrepancy.h"
#include "efa_test_support.h"
#include "support/matrix_builders.h"
#include "support/name_lists.h"
#include "support/text_lines.h"
#include "util/fortran_format.h"
#include "util/text_file.h"

namespace {

// The slots count from 1. The vector is built once and shared by reference, as no test changes it.
const IntVector& caller_options() {  // (1, 7, 1, 0, 0, 0, 0, 3, 1), as the starting values pass them
  static const IntVector options = [] {
    IntVector o(9, 0);
    o(1) = 1;
    o(2) = 7;
    o(3) = 1;
    o(8) = 3;
    o(9) = 1;
    return o;
  }();
  return options;
}

struct EfaRun {
  int status = 0;
  Matrix loadings;
  Vector Psi;
  std::string printed;
  std::string console;
};

// The order p comes from the length of SMC, so SMC needs one element for each row of the packed R.
// The loadings go in already sized p x m, while Psi goes in empty.
EfaRun run_efa(const Vector& R, const Vector& SMC, int m, bool print, int iteration_limit = 100,
            double tolerance = 1e-4) {
  const int p = SMC.size();
  EfaRun r;
  r.loadings.assign(p, m, 0.0);
  std::ostringstream out, console;
  // With print off the unit is a null stream and printed stays empty whatever is written to it. A
  // test that must see the unit with the trace off has to call efa_estimate directly.
  std::ostream& unit = print ? static_cast<std::ostream&>(out) : null_stream();
  r.status = efa_estimate(3, unit, print, caller_options(), iteration_limit, tolerance, R, SMC, r.loadings, r.Psi,
                          padded_numbered_names("V", p), console);
  r.printed = out.str();
  r.console = console.str();
  return r;
}

// 1 - 1/(R⁻¹)ii of a packed 3 x 3 matrix, by cofactors.
Vector smc_of_three(const Vector& R) {
  const double a = R(1), b = R(2), c = R(3), d = R(4), e = R(5), f = R(6);  // [[a b d] [b c e] [d e f]]
  const double det = a * (c * f - e * e) - b * (b * f - d * e) + d * (b * e - c * d);
  const double cof[] = {c * f - e * e, a * f - d * d, a * c - b * b};
  Vector smc(3);
  // cof / det is the diagonal element of the inverse, so det and the cofactors must not be 0. For
  // R = (1, 0.9, 1, 0.8, 0.6, 1) det is 0.054 and the first cofactor 0.64, which gives smc(1) = 1
  // - 0.054 / 0.64 ≈ 0.9156.
  for (int i = 1; i <= 3; ++i) smc(i) = 1 - 1 / (cof[i - 1] / det);
  return smc;
}

bool all_finite(const Matrix& a) {
  // data() counts from 0, unlike the element access (i, j), so the scan runs to size() - 1.
  for (int k = 0; k < a.size(); ++k)
    if (!std::isfinite(a.data()[k])) return false;
  return true;
}

}  // namespace

// References: scipy's L-BFGS-B on the same least-squares discrepancy
// (tests/fixtures/efa/uls_reference.py), an optimiser independent of the Newton
// iteration; loadings compared up to the sign of each column.
TEST(EfaEstimate, MatchesIndependentLeastSquaresSolutions) {
  for (const char* name : {"four_one", "nine_three", "near_heywood"}) {
    SCOPED_TRACE(name);
    const EfaFixture f = read_efa_fixture(name);
    // The tight tolerance keeps the error from stopping early well below the 1e-5 allowed in the
    // comparisons.
    const EfaRun r = run_efa(f.R, f.SMC, f.m, false, 100, 1e-8);
    EXPECT_EQ(r.status, 0);
    for (int i = 1; i <= f.p; ++i) EXPECT_NEAR(r.Psi(i), f.Psi(i), 1e-5) << "Psi " << i;
    for (int k = 1; k <= f.m; ++k) {
      double dot = 0.0, sum = 0.0;
      for (int i = 1; i <= f.p; ++i) {
        dot += r.loadings(i, k) * f.loadings(i, k);
        sum += r.loadings(i, k);
      }
      EXPECT_GE(sum, 0.0);  // reflected to a non-negative column sum
      // The sign of an eigenvector is arbitrary, so the reference column may be the negative of
      // the computed one. The dot product of the two columns decides which, once for the whole
      // column; a sign chosen per element would hide real errors.
      const double sign = dot < 0 ? -1.0 : 1.0;
      for (int i = 1; i <= f.p; ++i) EXPECT_NEAR(r.loadings(i, k), sign * f.loadings(i, k), 1e-5) << i << "," << k;
    }
  }
}

TEST(EfaEstimate, DefaultToleranceStaysCloseToTheReference) {
  const EfaFixture f = read_efa_fixture("nine_three");
  const EfaRun r = run_efa(f.R, f.SMC, f.m, false);
  // Rules out failure but accepts a solution on the boundary.
  EXPECT_GE(r.status, 0);
  // A gradient below 1e-4 leaves the reproduced diagonal within about that of 1.
  for (int i = 1; i <= f.p; ++i) EXPECT_NEAR(r.Psi(i), f.Psi(i), 1e-3);
}

TEST(EfaEstimate, PrintingChangesNothingButTheReport) {
  const EfaFixture f = read_efa_fixture("nine_three");
  const EfaRun quiet = run_efa(f.R, f.SMC, f.m, false);
  const EfaRun loud = run_efa(f.R, f.SMC, f.m, true);
  EXPECT_EQ(quiet.printed, "");
  EXPECT_EQ(quiet.status, loud.status);
  // Compared exactly: switching the report on must not touch the arithmetic.
  EXPECT_EQ(quiet.loadings, loud.loadings);
  EXPECT_EQ(quiet.Psi, loud.Psi);
  EXPECT_EQ(loud.console, "");
  EXPECT_EQ(quiet.console, "");
}

TEST(EfaEstimate, ReportLayout) {
  const EfaFixture f = read_efa_fixture("four_one");
  const EfaRun r = run_efa(f.R, f.SMC, f.m, true);
  const std::vector<std::string> lines = lines_of(r.printed);
  // An assertion that ends the test, because the fixed indices below would otherwise run past a
  // short report.
  ASSERT_GT(lines.size(), 20u);
  const std::vector<std::string> head = {
      " o======o", " | SMCs |", " o======o", " ",
      "   Variable       SMC", "   --------       ---",
  };
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]);
  EXPECT_EQ(lines[6], "   V1            " + format_F(f.SMC(1), 8, 3));
  // Converges from the first starting point: one iteration table.
  EXPECT_EQ(count_of(r.printed, "| Iteration Details for  1 Factors |"), 1);
  // The newline in the searched text pins the end of the line, so trailing characters would be
  // noticed.
  EXPECT_EQ(count_of(r.printed, "                OLS  Iteration Details\n"), 1);
  EXPECT_EQ(count_of(r.printed, " Iter            Disc Fun   Max Grad    Step NSH NZP POB\n"), 1);
  EXPECT_EQ(count_of(r.printed, "| OLS  Unrotated Factor Loadings |"), 1);
  EXPECT_EQ(count_of(r.printed, "| OLS  Unique Variances and Communalities |"), 1);
  EXPECT_EQ(count_of(r.printed, "| OLS  Scaled Standard Deviations |"), 1);
  EXPECT_EQ(count_of(r.printed, "| OLS  Matrix of Residuals |"), 1);
  EXPECT_EQ(count_of(r.printed, "| Discrepancy Function Details |"), 1);
  EXPECT_EQ(count_of(r.printed, " Variable       Unique Variance      Communality\n"), 1);
  EXPECT_EQ(count_of(r.printed, " --------       ---------------      -----------\n"), 1);
  EXPECT_EQ(count_of(r.printed, " Value of the maximum absolute residual ="), 1);
  EXPECT_EQ(count_of(r.printed, "WARNING"), 0);
  EXPECT_EQ(count_of(r.printed, "Fac1"), 1);
}

TEST(EfaEstimate, HeywoodCaseEndsOnTheBoundaryWithStatusOne) {
  // One factor, three variables: unconstrained Psi1 = 1 - r12 r13 / r23 = -0.2.
  const Vector R = vector_of({1, 0.9, 1, 0.8, 0.6, 1});
  const EfaRun r = run_efa(R, smc_of_three(R), 1, true);
  // The unconstrained minimum lies at 1 - 0.9 * 0.8 / 0.6 = -0.2, outside the interval, so the
  // first variance is held at 0 and the status says so. The other two must stay clear of the
  // bound.
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(std::abs(r.Psi(1)), 1e-7);
  EXPECT_GT(r.Psi(2), 0.01);
  EXPECT_GT(r.Psi(3), 0.01);
  EXPECT_EQ(count_of(r.printed, "\n * WARNING:  1 Unique Variance(s) on Boundary\n \n"), 1);
  EXPECT_EQ(count_of(r.printed, "With 2 or more"), 0);
  EXPECT_EQ(count_of(r.printed,
                     "\n\nNote: Estimates have been rescaled to ensure that the reproduced correlation matrix has "
                     "unit diagonal elements\n \n"),
            1);
}

TEST(EfaEstimate, EveryStartAtTheIterationLimitGivesMinusOneAndStillReports) {
  const EfaFixture f = read_efa_fixture("four_one");
  const EfaRun r = run_efa(f.R, f.SMC, f.m, true, 3, 0.0);  // a zero tolerance is never met
  EXPECT_EQ(r.status, -1);
  // One table for each of the four starts. The status is -1 because none of them converged, yet
  // the result tables follow once and the loadings stay finite.
  EXPECT_EQ(count_of(r.printed, "| Iteration Details for  1 Factors |"), 4);
  EXPECT_EQ(count_of(r.printed, "| Iteration limit reached; Brisel has terminated. |"), 4);
  EXPECT_EQ(count_of(r.printed, "| OLS  Unrotated Factor Loadings |"), 1);
  EXPECT_EQ(count_of(r.printed, "| OLS  Unique Variances and Communalities |"), 1);
  EXPECT_TRUE(all_finite(r.loadings));
  // The limit heading reaches the print unit also with the trace off.
  std::ostringstream unit, console;
  Matrix loadings(f.p, f.m);
  Vector Psi;
  EXPECT_EQ(efa_estimate(3, unit, false, caller_options(), 3, 0.0, f.R, f.SMC, loadings, Psi,
                         padded_numbered_names("V", f.p), console),
            -1);
  EXPECT_EQ(count_of(unit.str(), "| Iteration limit reached; Brisel has terminated. |"), 4);
  // The heading of the iteration table belongs to the trace and must be absent, while the limit
  // message above is still written for each start.
  EXPECT_EQ(count_of(unit.str(), "Iteration Details"), 0);
}

TEST(EfaEstimate, FirstStartingPointShrinksOneMinusSmc) {
  // m = 1, p = 3: Psi_i = (1 - SMC_i) 5/6; with no iterations the first table
  // shows F at that point in its row 0.
  const Vector R = vector_of({1, 0.5, 1, 0.4, 0.3, 1});
  const Vector SMC = smc_of_three(R);
  // A limit of 0 leaves the starting row as the content of each table, so the point can be checked
  // before a step moves it.
  const EfaRun r = run_efa(R, SMC, 1, true, 0);
  Vector start(3);
  // 5/6 equals 1 - m / (2p) for these sizes.
  for (int i = 1; i <= 3; ++i) start(i) = (1 - SMC(i)) * (5.0 / 6.0);
  Matrix U;
  Vector HessG;
  double F = 0.0;
  ASSERT_EQ(efa_discrepancy_eval(3, 1, kOlsMethod, kValueGradientHessian, R, start, U, HessG, F), 0);
  const std::string row0 = "    0" + format_F(F, 20, 12);
  // The right side is the start of the first row numbered 0, so a match in a later table does not
  // count. If neither text is found, npos + 1 wraps to 0 and differs from npos, so the test still
  // fails.
  EXPECT_EQ(r.printed.find(row0), r.printed.find("\n    0") + 1);
}

TEST(EfaEstimate, HeadingsAndFactorNamesForManyFactors) {
  struct Case {
    int p, m;
    const char* heading;
    const char* last_name;
  };
  for (const Case& c : {Case{10, 9, "| Iteration Details for  9 Factors |", "Fac9"},
                        Case{13, 12, "| Iteration Details for 12 Factors |", "Fac12"}}) {
    SCOPED_TRACE(c.m);
    Vector R(packed_size(c.p));
    // Fills the lower triangle with correlations from 0.30 to 0.36. For example, (3, 2) gets 0.3 +
    // 0.01 * (6 % 7) = 0.36.
    for (int i = 1; i <= c.p; ++i)
      for (int j = 1; j <= i; ++j) R(packed_index(i, j)) = i == j ? 1.0 : 0.3 + 0.01 * ((i * j) % 7);
    const EfaRun r = run_efa(R, Vector(c.p, 0.4), c.m, true, 0);
    EXPECT_EQ(count_of(r.printed, c.heading), 4);
    // Searching from this heading on keeps the match out of earlier tables; if the heading is
    // missing, substr throws. The newline after the name requires the last factor to end its line.
    const std::string names_line = r.printed.substr(r.printed.find("Unrotated Factor Loadings"));
    EXPECT_NE(names_line.find(std::string(c.last_name) + "\n"), std::string::npos);
  }
}

TEST(EfaEstimate, NonFiniteOrSingularInputEndsInAStatus) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN in R stops the run with a console message and leaves the loadings equal to a fresh 3 x 1
  // matrix.
  const EfaRun bad = run_efa(vector_of({1, nan, 1, 0.4, 0.3, 1}), vector_of({0.2, 0.2, 0.2}), 1, true);
  EXPECT_EQ(bad.status, -1);
  EXPECT_EQ(bad.loadings, Matrix(3, 1));
  EXPECT_EQ(bad.console, " * Error: the correlation matrix of the exploratory factor analysis is not finite\n");
  // A singular R whose SMCs could not be formed: the starts that need no SMC still serve.
  const EfaRun singular = run_efa(vector_of({1, 1, 1, 0.5, 0.5, 1}), vector_of({nan, nan, nan}), 1, false);
  // Variables 1 and 2 are identical, so the exact solution has Psi(1) = 1 - 1 * 0.5 / 0.5 = 0. It
  // lies on the boundary, and a status of 0 or 1 is accepted.
  EXPECT_GE(singular.status, 0);
  EXPECT_TRUE(all_finite(singular.loadings));
  for (double x : singular.Psi) EXPECT_TRUE(std::isfinite(x));
}

TEST(EfaSweepStart, StaysBetweenZeroAndTheDiagonal) {
  // No non-zero off-diagonal element: nothing to sweep, every value is the diagonal.
  const Vector identity = vector_of({1, 0, 1, 0, 0, 1, 0, 0, 0, 1});
  EXPECT_EQ(efa_sweep_start(identity, 4, 1), Vector(4, 1.0));
  const EfaFixture f = read_efa_fixture("nine_three");
  const Vector u = efa_sweep_start(f.R, f.p, f.m);
  for (int i = 1; i <= f.p; ++i) {
    // The diagonal of a correlation matrix is 1, which makes 1 the upper limit here.
    EXPECT_GE(u(i), 0.0);
    EXPECT_LE(u(i), 1.0);
  }
}
