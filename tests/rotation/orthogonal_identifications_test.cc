// The three orthogonal identifications of a dynamic solution.
#include "rotation/orthogonal_identifications.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "rotation/rotate_orthogonal.h"
#include "rotation/rotation_criteria.h"
#include "support/stationary_solutions.h"
#include "util/condition_codes.h"
#include "util/fatal_stop.h"

namespace {

enum class Identification { shocks, factors, both };

// Gives the three identifications one signature so that the tests can loop over them. The joint
// one takes no criterion, target or print code, so rot_criterion, printtype and report have no
// effect for Identification::both.
int identify(Identification kind, int rot_criterion, int printtype, const StationaryModel& model,
             const DynamicSolution& input, const IntVector& column_sign, DynamicSolution& output,
             std::ostream& report, std::ostream& console) {
  switch (kind) {
    case Identification::shocks:
      return rotate_uncorrelated_shocks(rot_criterion, printtype, input, model.spec.mtarget, 0.01, column_sign,
                                        output, report, console);
    case Identification::factors:
      return rotate_uncorrelated_factors(rot_criterion, printtype, input, model.spec.mtarget, 0.01, column_sign,
                                         output, report, console);
    case Identification::both:
      return identify_uncorrelated_factors_and_shocks(input, column_sign, output, console);
  }
  // Reached only if kind is none of the enumerators; -1 then fails the tests that expect 0.
  return -1;
}

const char* name_of(Identification kind) {
  switch (kind) {
    case Identification::shocks: return "uncorrelated shocks";
    case Identification::factors: return "uncorrelated factors";
    case Identification::both: return "both";
  }
  return "";
}

// Measures how far X is from diagonal by the largest absolute value off the diagonal. A 1 x 1
// matrix has no such element and gives 0.
double largest_off_diagonal(const Matrix& X) {
  double largest = 0.0;
  for (int j = 1; j <= X.cols(); ++j)
    for (int i = 1; i <= X.rows(); ++i)
      if (i != j) largest = std::max(largest, std::abs(X(i, j)));
  return largest;
}

// The criterion rotate_orthogonal receives from the identifications.
Matrix rotated_by_engine(const Matrix& loadings, const Matrix& mtarget, int rot_criterion) {
  // Rotates a copy of the loadings directly, as a yardstick for the identifications. Code 2
  // selects CF-VARIMAX and any other code GEOMIN. The criterion keeps pointers to the target and
  // to the local all-zero mask, so both must live until the rotation returns.
  IntMatrix mask(mtarget.rows(), mtarget.cols(), 0);
  RotationCriterion criterion;
  criterion.name = rot_criterion == 2 ? "CF-VARIMAX" : "GEOMIN";
  criterion.parameter = 0.01;
  criterion.T = &mtarget;
  criterion.M = &mask;
  Matrix L = loadings;
  std::ostringstream console;
  std::ostringstream report;
  (void)rotate_orthogonal(L, criterion, nullptr, console, report);
  return L;
}

}  // namespace

// On every process shape and for two criteria: the identified solution
// implies the model's manifest matrices through the engine, has the
// structure it promises, and every reference loading positive.
TEST(OrthogonalIdentifications, PropertiesOnRandomStationaryModels) {
  unsigned seed = 300;
  for (const TestModelSizes& sizes : kPropertySizes) {
    const StationaryModel model = random_stationary_model(sizes, ++seed);
    IntVector column_sign(sizes.nf, 0);
    // Factor j takes row nf + j as its reference variable, so with two factors rows 3 and 4 are
    // used. Each size must therefore have at least 2 * nf manifest variables.
    for (int j = 1; j <= sizes.nf; ++j) column_sign(j) = sizes.nf + j;
    for (Identification kind : {Identification::shocks, Identification::factors, Identification::both})
      for (int rot : {2, 9}) {
        SCOPED_TRACE(describe(sizes) + " " + name_of(kind) + " ROT " + std::to_string(rot));
        DynamicSolution output;
        std::ostringstream report;
        std::ostringstream console;
        ASSERT_EQ(identify(kind, rot, 2, model, model.solution, column_sign, output, report, console), 0);
        expect_equivalent_solution(model, output, 1e-9);
        const Matrix phi0 = lag_zero_matrix(output.phi);
        for (int j = 1; j <= sizes.nf; ++j) {
          // Unit factor variances are required of all three identifications; the two conditions
          // below add what separates them. Uncorrelated factors do not promise a diagonal Psi,
          // uncorrelated shocks do not promise a diagonal Phi(0), and the joint identification
          // must pass both checks.
          EXPECT_NEAR(phi0(j, j), 1.0, 1e-10);
          EXPECT_GT(output.loadings(column_sign(j), j), 0.0) << "factor " << j;
        }
        if (kind != Identification::factors) {
          EXPECT_LT(largest_off_diagonal(output.psi), 1e-10) << "Psi diagonal";
        }
        if (kind != Identification::shocks) {
          EXPECT_LT(largest_off_diagonal(phi0), 1e-10) << "Phi(0) = I";
        }
        EXPECT_TRUE(report.str().empty());
      }
  }
}

TEST(OrthogonalIdentifications, CodesOutsideOneToTenStopTheRotatingIdentifications) {
  const StationaryModel model = random_stationary_model(kPropertySizes[0], 9);
  // The joint identification is left out because it receives no criterion code that could be
  // rejected.
  for (Identification kind : {Identification::shocks, Identification::factors})
    for (int code : {11, 20, 0, 13}) {
      SCOPED_TRACE(std::string(name_of(kind)) + " ROT " + std::to_string(code));
      DynamicSolution output;
      std::ostringstream report;
      std::ostringstream console;
      // PRINT 20 would write a trace if a rotation ran, so the empty report shows that the stop
      // comes before the rotation. The console notice must already be written when FatalStop is
      // thrown.
      EXPECT_THROW((void)identify(kind, code, 20, model, model.solution, IntVector(2, 0), output, report, console),
                   FatalStop);
      EXPECT_EQ(console.str(), " Specified rotation function is beyond the legitimate region!\n");
      EXPECT_TRUE(report.str().empty());
    }
}

// The engine's trace reaches the report at PRINT 3 and 20 only.
TEST(OrthogonalIdentifications, TraceFollowsPrint) {
  const StationaryModel model = random_stationary_model(kPropertySizes[1], 4);
  for (Identification kind : {Identification::shocks, Identification::factors})
    for (int printtype : {2, 3, 20}) {
      SCOPED_TRACE(std::string(name_of(kind)) + " PRINT " + std::to_string(printtype));
      DynamicSolution output;
      std::ostringstream report;
      std::ostringstream console;
      ASSERT_EQ(identify(kind, 2, printtype, model, model.solution, IntVector(3, 0), output, report, console), 0);
      // One comparison covers both directions: the report must be empty at PRINT 2 and must hold
      // text at 3 and 20. The streams are new in each round, so no earlier trace can satisfy it.
      EXPECT_EQ(report.str().empty(), printtype == 2);
    }
}

// With Phi(0) = I and a diagonal Psi the joint identification has nothing to
// do; with Phi(0) = I the uncorrelated-factors identification is the
// orthogonal rotation of the loadings alone; with Psi = I the
// uncorrelated-shocks identification rotates the loadings as they are and
// rescales the factors to unit variance, leaving Psi = diag(1/s_j^2).
TEST(OrthogonalIdentifications, SolutionsAlreadyInTheirMetric) {
  StationaryModel model = random_stationary_model(kPropertySizes[2], 21);
  const int m = 3;
  DynamicSolution s = model.solution;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      // Only lag 0 and Psi are replaced, with Psi = diag(0.2, 0.4, 0.6). The later lags and the
      // weights still come from the random model, so the checks below compare matrices directly
      // and do not ask for the manifest matrices of the model.
      s.phi(0, i, j) = i == j ? 1.0 : 0.0;
      s.psi(i, j) = i == j ? 0.2 * i : 0.0;
    }
  std::ostringstream report;
  std::ostringstream console;
  DynamicSolution both;
  ASSERT_EQ(identify_uncorrelated_factors_and_shocks(s, IntVector(m, 0), both, console), 0);
  // Equality is exact here: with nothing to do, the joint identification may not even leave
  // rounding errors.
  EXPECT_EQ(both.loadings, s.loadings);
  EXPECT_EQ(both.psi, s.psi);
  EXPECT_EQ(both.phi, s.phi);
  EXPECT_EQ(both.A, s.A);

  DynamicSolution factors;
  ASSERT_EQ(rotate_uncorrelated_factors(2, 2, s, model.spec.mtarget, 0.01, IntVector(m, 0), factors, report, console),
            0);
  const Matrix engine = rotated_by_engine(s.loadings, model.spec.mtarget, 2);
  for (int n = 0; n < engine.size(); ++n) EXPECT_NEAR(factors.loadings.data()[n], engine.data()[n], 1e-12);

  DynamicSolution unit_shocks = model.solution;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) unit_shocks.psi(i, j) = i == j ? 1.0 : 0.0;
  DynamicSolution shocks;
  ASSERT_EQ(rotate_uncorrelated_shocks(2, 2, unit_shocks, model.spec.mtarget, 0.01, IntVector(m, 0), shocks, report,
                                       console),
            0);
  const Matrix R = rotated_by_engine(unit_shocks.loadings, model.spec.mtarget, 2);
  for (int j = 1; j <= m; ++j) {
    // s_j = sqrt(Phi(0)_jj) of the rotated factors, so the loadings are R s_j.
    const double s_j = R(1, j) == 0.0 ? 1.0 : shocks.loadings(1, j) / R(1, j);
    for (int i = 1; i <= model.spec.mv; ++i) EXPECT_NEAR(shocks.loadings(i, j), R(i, j) * s_j, 1e-10);
    EXPECT_NEAR(shocks.psi(j, j), 1.0 / (s_j * s_j), 1e-10);
  }
}

// A Psi or Phi(0) that is not positive definite has no square root: the
// output is the input and kSingular comes back, without NaN.
TEST(OrthogonalIdentifications, SingularMatrixKeepsTheInput) {
  const StationaryModel model = random_stationary_model(kPropertySizes[0], 13);
  DynamicSolution singular_psi = model.solution;
  // With 0.5 in every cell the 2 x 2 determinant is 0.25 - 0.25 = 0. The Phi(0) below, filled with
  // ones, describes two perfectly correlated factors and is singular in the same way.
  singular_psi.psi.fill(0.5);
  DynamicSolution singular_phi = model.solution;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) singular_phi.phi(0, i, j) = 1.0;
  const struct {
    Identification kind;
    const DynamicSolution* input;
  } cases[] = {{Identification::shocks, &singular_psi},
               {Identification::factors, &singular_phi},
               {Identification::both, &singular_phi}};
  for (const auto& c : cases) {
    SCOPED_TRACE(name_of(c.kind));
    DynamicSolution output;
    std::ostringstream report;
    std::ostringstream console;
    // Both factors name variable 1 as reference, yet the output is compared with the input as
    // given, so no sign change may be applied after a failure.
    EXPECT_EQ(identify(c.kind, 2, 2, model, *c.input, IntVector(2, 1), output, report, console), kSingular);
    EXPECT_EQ(output.loadings, c.input->loadings);
    EXPECT_EQ(output.psi, c.input->psi);
    EXPECT_EQ(output.phi, c.input->phi);
  }
}
