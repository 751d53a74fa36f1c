// Oblique rotation of a whole dynamic solution.
#include "rotation/dynamic_rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/stationary_solutions.h"
#include "util/fatal_stop.h"

namespace {

// The parameter travels with the criterion code; the tests here leave it at 0 except for code 9,
// which gets 0.01.
struct RotationSetting {
  int rot_criterion;
  double rotate_parameter;
};

// The inputs of rotate_dynamic_solution that come from the specification.
struct RotationInputs {
  Matrix mtarget;
  Matrix3 Atarget;
  Matrix3 Btarget;
  // Entry j is the row of the reference variable whose rotated loading on factor j has to come out
  // positive; 0 means that factor j has none and keeps the sign the engine gave it.
  IntVector column_sign;
  Vector RegWeight;
};

// Takes the targets of the specification, no reference variables, and nar + nma + 1 weights of 1.
// The members are copies, so a test can change them without touching the model.
RotationInputs unspecified_inputs(const StationaryModel& model) {
  const ModelSpecification& spec = model.spec;
  return {spec.mtarget, spec.Atarget, spec.Btarget, IntVector(spec.nf, 0), Vector(spec.nar + spec.nma + 1, 1.0)};
}

// Returns the output argument by value and drops the console text, so a test that checks console
// lines has to call rotate_dynamic_solution itself.
DynamicSolution rotate(const StationaryModel& model, const RotationInputs& in, RotationSetting setting,
                       int printtype, std::ostream& report) {
  DynamicSolution rotated;
  std::ostringstream console;
  rotate_dynamic_solution(setting.rot_criterion, printtype, model.solution, in.mtarget, setting.rotate_parameter,
                          in.Atarget, in.Btarget, in.column_sign, in.RegWeight, rotated, report, console);
  return rotated;
}

// The numbers of the lines that follow the line holding `heading` alone.
std::vector<std::vector<double>> rows_after(const std::string& text, const std::string& heading, int count) {
  std::istringstream lines(text);
  std::string line;
  // The whole line must equal one blank plus the heading, so longer lines that contain it are
  // passed over. If the heading never appears, the stream is used up here and the result is empty.
  while (std::getline(lines, line) && line != " " + heading) {
  }
  std::vector<std::vector<double>> rows;
  // Extraction stops at the first field that is not a number, so a line of text still counts
  // towards the requested rows, as an empty one.
  while (static_cast<int>(rows.size()) < count && std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    double x = 0.0;
    while (fields >> x) row.push_back(x);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// Every criterion, on every process shape: the rotated solution implies the
// model's manifest matrices through the engine, keeps unit lag-0 factor
// variances, and has every reference loading positive after the sign step.
TEST(RotateDynamicSolution, RotatedSolutionsAreEquivalentWithPositiveReferenceLoadings) {
  const RotationSetting settings[] = {{1, 0.0}, {2, 0.0}, {7, 0.0}, {9, 0.01}, {10, 0.0}, {11, 0.0}, {20, 0.0}};
  unsigned seed = 200;
  for (const TestModelSizes& sizes : kPropertySizes) {
    const StationaryModel model = random_stationary_model(sizes, ++seed);
    RotationInputs in = unspecified_inputs(model);
    for (int j = 1; j <= sizes.nf; ++j) {
      in.column_sign(j) = j;  // variable j marks factor j
      // One zero target per factor, each in a different row below the reference variables: with
      // two factors, factor 1 gets row 4 and factor 2 row 3. The shapes therefore need at least 2
      // * nf variables.
      in.mtarget(sizes.nf + 1 + (j % sizes.nf), j) = 0.0;
    }
    for (const RotationSetting setting : settings) {
      SCOPED_TRACE(describe(sizes) + " ROT " + std::to_string(setting.rot_criterion));
      std::ostringstream report;
      const DynamicSolution rotated = rotate(model, in, setting, 2, report);
      expect_equivalent_solution(model, rotated, 1e-9);
      for (int j = 1; j <= sizes.nf; ++j) {
        EXPECT_GT(rotated.loadings(j, j), 0.0) << "factor " << j;
        EXPECT_NEAR(rotated.phi(0, j, j), 1.0, 1e-12);
      }
      EXPECT_TRUE(report.str().empty());
      // The largest absolute change of a loading. An identity transformation would also pass the
      // equivalence check, so this shows that something was really transformed.
      double change = 0.0;
      for (int n = 0; n < rotated.loadings.size(); ++n)
        change = std::max(change, std::abs(rotated.loadings.data()[n] - model.solution.loadings.data()[n]));
      EXPECT_GT(change, 1e-3) << "the rotation moved the factors";
    }
  }
}

TEST(RotateDynamicSolution, InvalidCodesStopWithTheConsoleLine) {
  const StationaryModel model = random_stationary_model(kPropertySizes[0], 7);
  const RotationInputs in = unspecified_inputs(model);
  // The codes lie just outside the accepted ones: 0 and 12 on either side of 1 to 11, 19 and 21 on
  // either side of 20.
  for (int code : {0, 12, 13, 19, 21, -1}) {
    SCOPED_TRACE(code);
    std::ostringstream report;
    std::ostringstream console;
    DynamicSolution rotated;
    // Print level 20 asks for the fullest report, so an empty report afterwards shows that the
    // stop comes before anything is written to it.
    EXPECT_THROW(rotate_dynamic_solution(code, 20, model.solution, in.mtarget, 0.0, in.Atarget, in.Btarget,
                                         in.column_sign, in.RegWeight, rotated, report, console),
                 FatalStop);
    EXPECT_EQ(console.str(), " Specified rotation function is beyond the legitimate region!\n");
    EXPECT_TRUE(report.str().empty());
  }
}

// Without reference variables the result is the engine's; a reference
// variable whose rotated loading is negative reflects exactly that factor.
TEST(RotateDynamicSolution, SignStepReflectsOnlyFactorsWithNonPositiveReferenceLoadings) {
  const StationaryModel model = random_stationary_model(kPropertySizes[2], 11);
  RotationInputs in = unspecified_inputs(model);
  std::ostringstream report;
  const DynamicSolution plain = rotate(model, in, {2, 0.0}, 2, report);
  // The engine works in place, on a copy of the solution and a separate lag-0 matrix, so the model
  // stays available as the common starting point of both routes.
  DynamicSolution engine = model.solution;
  Matrix phi0 = lag_zero_matrix(engine.phi);
  std::ostringstream console;
  dynamic_oblique_rotation(2, 2, 0.0, in.mtarget, in.Atarget, in.Btarget, in.RegWeight, phi0, engine, report,
                           console);
  EXPECT_EQ(plain.loadings, engine.loadings);
  EXPECT_EQ(plain.phi, engine.phi);

  // Factor 2 gets a reference variable with a negative loading, factor 1 one with a positive loading.
  int negative_row = 0;
  int positive_row = 0;
  // Takes the first suitable row for each factor. A row number left at 0 would mean no reference
  // variable at all, which is why both are asserted before use.
  for (int i = 1; i <= plain.loadings.rows(); ++i) {
    if (plain.loadings(i, 2) < 0.0 && negative_row == 0) negative_row = i;
    if (plain.loadings(i, 1) > 0.0 && positive_row == 0) positive_row = i;
  }
  ASSERT_NE(negative_row, 0);
  ASSERT_NE(positive_row, 0);
  in.column_sign(1) = positive_row;
  in.column_sign(2) = negative_row;
  const DynamicSolution signed_solution = rotate(model, in, {2, 0.0}, 2, report);
  DynamicSolution expected = plain;
  Matrix D(3, 3, 0.0);
  D(1, 1) = D(3, 3) = 1.0;
  D(2, 2) = -1.0;
  // D is its own inverse, so it serves as both arguments. Reflecting factor 2 negates its loading
  // column and the weights that link it to another factor, such as A(1, 1, 2), while A(1, 2, 2)
  // keeps its sign. Factors of 1, -1 and 0 cause no rounding, so the results can be compared
  // exactly.
  apply_transformation_with_inverse(D, D, expected);
  EXPECT_EQ(signed_solution.loadings, expected.loadings);
  EXPECT_EQ(signed_solution.psi, expected.psi);
  EXPECT_EQ(signed_solution.phi, expected.phi);
  EXPECT_EQ(signed_solution.A, expected.A);
  EXPECT_EQ(signed_solution.B, expected.B);
}

// A factor is flagged when a nonzero target ties down its sign: reflection would turn a loading of
// 0.4 into -0.4, but leaves a zero as it is. An off-diagonal weight target involves two factors
// and so flags both.
TEST(TargetNonreflectionFlags, FlagsFactorsWithNonZeroSpecifiedTargets) {
  const double u = kUnspecifiedTarget;
  struct Case {
    const char* what;
    std::vector<double> column2;  // loading target column 2 (3 rows)
    double A_21;                  // A_1(2, 1)
    double B_12;                  // B_1(1, 2)
    std::vector<int> flags;
  };
  const Case cases[] = {
      {"nothing specified", {u, u, u}, u, u, {0, 0}},
      {"only zeros in column 2", {0.0, u, 0.0}, u, u, {0, 0}},
      {"a single 0.4 in column 2", {u, 0.4, u}, u, u, {0, 1}},
      {"a value below 1e-9", {1e-10, u, u}, u, u, {0, 0}},
      {"AR target A_1(2,1) flags row 2 and column 1", {u, u, u}, 0.5, u, {1, 1}},
      {"MA target B_1(1,2) flags row 1 and column 2", {u, u, u}, u, -0.3, {1, 1}},
      {"zero weight targets", {u, u, u}, 0.0, 0.0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Column 1 stays unspecified in every case, so the flag of factor 1 can come only from the AR
    // or MA target.
    Matrix mtarget(3, 2, u);
    for (int i = 1; i <= 3; ++i) mtarget(i, 2) = c.column2[static_cast<std::size_t>(i - 1)];
    Matrix3 Atarget(1, 2, 2, u);
    Atarget(1, 2, 1) = c.A_21;
    Matrix3 Btarget(1, 2, 2, u);
    Btarget(1, 1, 2) = c.B_12;
    const IntVector flags = target_nonreflection_flags(mtarget, Atarget, Btarget);
    // The returned flags count from 1, the expected ones from 0.
    EXPECT_EQ(flags(1), c.flags[0]);
    EXPECT_EQ(flags(2), c.flags[1]);
  }
  // A set of order 0 counts for nothing.
  Matrix mtarget(3, 2, u);
  const IntVector flags = target_nonreflection_flags(mtarget, Matrix3(), Matrix3());
  EXPECT_EQ(flags, IntVector(2, 0));
}

// PRINT 2 writes nothing; PRINT 3 only the engine's trace; PRINT 20 the
// trace and the check of the rotation, whose matrices are the rotated
// solution rebuilt from the input (to their two printed decimals).
TEST(RotateDynamicSolution, PrintLevelsAndTheLeastSquaresCheck) {
  const StationaryModel model = random_stationary_model(kPropertySizes[2], 5);  // AR and MA
  const RotationInputs in = unspecified_inputs(model);
  std::ostringstream quiet;
  rotate(model, in, {2, 0.0}, 2, quiet);
  EXPECT_TRUE(quiet.str().empty());
  std::ostringstream traced;
  rotate(model, in, {2, 0.0}, 3, traced);
  EXPECT_FALSE(traced.str().empty());
  EXPECT_EQ(traced.str().find("phi3d"), std::string::npos);

  std::ostringstream detailed;
  const DynamicSolution rotated = rotate(model, in, {2, 0.0}, 20, detailed);
  const std::string text = detailed.str();
  // The trace must be the same text at both levels; level 20 only adds to it.
  EXPECT_EQ(text.compare(0, traced.str().size(), traced.str()), 0) << "the trace comes first";
  const int m = 3;
  ASSERT_LT(text.find("\n AR\n"), text.find("\n MA\n"));
  ASSERT_LT(text.find("\n MA\n"), text.find("\n Psi\n"));
  ASSERT_LT(text.find("\n Psi\n"), text.find("\n phi3d\n"));
  const auto psi_rows = rows_after(text, "Psi", m);
  // Lag 0 is printed too, hence nlag + 1 blocks of m rows; row i of lag k is at index k * m + i -
  // 1, so row 1 of lag 2 is at 6. The AR blocks start at lag 1, which puts row 1 of lag 2 at 3.
  const auto phi_rows = rows_after(text, "phi3d", m * (model.spec.nlag + 1));
  const auto ar_rows = rows_after(text, "AR", m * model.spec.nar);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      // Two printed decimals can be off by 0.005; the extra 0.0001 leaves room for rounding in the
      // computation.
      EXPECT_NEAR(psi_rows[i - 1][j - 1], rotated.psi(i, j), 0.0051);
      for (int k = 0; k <= model.spec.nlag; ++k)
        EXPECT_NEAR(phi_rows[k * m + i - 1][j - 1], rotated.phi(k, i, j), 0.0051);
      for (int k = 1; k <= model.spec.nar; ++k)
        EXPECT_NEAR(ar_rows[(k - 1) * m + i - 1][j - 1], rotated.A(k, i, j), 0.0051);
    }
}

// One factor has nothing to rotate: the least-squares transformation is 1
// and the check prints the input, MA weights only, in F8.2 fields.
TEST(RotateDynamicSolution, CheckOfAMovingAverageOneFactorSolution) {
  DynamicSolution s;
  s.loadings.assign(2, 1, 0.0);
  // The squared loadings sum to 0.64 + 0.36 = 1, so L0' L0 is 1 and its inverse is exact up to
  // rounding. A is never assigned, which leaves the solution without an AR part.
  s.loadings(1, 1) = 0.8;
  s.loadings(2, 1) = 0.6;
  s.psi.assign(1, 1, 0.5);
  s.phi.assign(1, 1, 1, 1.0);
  s.phi(1, 1, 1) = 0.45;
  s.B.assign(1, 1, 1, 0.3);
  DynamicSolution rotated;
  std::ostringstream report;
  std::ostringstream console;
  // Variable 1 is the reference of the only factor; its loading of 0.8 is already positive, so no
  // reflection follows.
  rotate_dynamic_solution(2, 20, s, Matrix(2, 1, kUnspecifiedTarget), 0.0, Matrix3(),
                          Matrix3(1, 1, 1, kUnspecifiedTarget), IntVector(1, 1), Vector(2, 1.0), rotated, report,
                          console);
  const std::string expected = " MA\n    0.30\n Psi\n    0.50\n phi3d\n    1.00\n    0.45\n";
  const std::string text = report.str();
  // The sizes are unsigned, so a report shorter than the expected text has to stop the test before
  // the subtraction below wraps round. Only the end is compared because the engine's trace comes
  // first.
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
  EXPECT_EQ(text.find(" AR\n"), std::string::npos);
  EXPECT_EQ(rotated.loadings, s.loadings);
  EXPECT_EQ(rotated.B, s.B);
}

// The remaining TARGET discrepancy at PRINT 20, against the rotated solution.
TEST(RotateDynamicSolution, TargetDiscrepancyIsReportedAtPrint20) {
  const StationaryModel model = random_stationary_model(kPropertySizes[0], 3);  // AR(1), two factors
  RotationInputs in = unspecified_inputs(model);
  in.mtarget(1, 2) = 0.0;
  in.mtarget(2, 1) = 0.0;
  in.mtarget(3, 1) = 0.7;
  in.Atarget(1, 1, 2) = 0.0;
  std::ostringstream report;
  const DynamicSolution rotated = rotate(model, in, {10, 0.0}, 20, report);
  // One squared distance for each of the four targets set above: a zero target adds the square of
  // the rotated value itself, and a loading of 0.72 against the target 0.7 would add 0.0004. All
  // entries of RegWeight are 1, so the AR term counts as much as the loadings.
  const double F = rotated.loadings(1, 2) * rotated.loadings(1, 2) + rotated.loadings(2, 1) * rotated.loadings(2, 1) +
                   (rotated.loadings(3, 1) - 0.7) * (rotated.loadings(3, 1) - 0.7) +
                   rotated.A(1, 1, 2) * rotated.A(1, 1, 2);
  const std::string text = report.str();
  const std::string label = " the function value for target matrix is ";
  const std::size_t at = text.find(label);
  ASSERT_NE(at, std::string::npos);
  // strtod skips the blanks after the label and stops at the end of the number, so the text that
  // follows does not matter.
  EXPECT_NEAR(std::strtod(text.c_str() + at + label.size(), nullptr), F, 1e-12);
}

// A check that cannot be formed (here L0' L0 = 0) is left out after the
// inversion's console notice; the rotated solution does not depend on it.
TEST(RotateDynamicSolution, CheckIsLeftOutWhenTheLoadingsHaveNoInverse) {
  DynamicSolution s;
  s.loadings.assign(2, 1, 0.0);
  s.psi.assign(1, 1, 0.5);
  s.phi.assign(1, 1, 1, 1.0);
  s.A.assign(1, 1, 1, 0.3);
  DynamicSolution rotated;
  std::ostringstream report;
  std::ostringstream console;
  // The zero in column_sign matters here: with all loadings 0, a reference variable would have a
  // loading that is not positive. Level 20 is what requests the check that then cannot be formed.
  rotate_dynamic_solution(2, 20, s, Matrix(2, 1, kUnspecifiedTarget), 0.0, Matrix3(1, 1, 1, kUnspecifiedTarget),
                          Matrix3(), IntVector(1, 0), Vector(2, 1.0), rotated, report, console);
  EXPECT_NE(console.str().find(" The problem 1 is "), std::string::npos);
  EXPECT_EQ(report.str().find("phi3d"), std::string::npos);
  // With a single factor and no reference variable there is nothing to rotate or reflect, so the
  // weights and psi must equal the input exactly.
  EXPECT_EQ(rotated.A, s.A);
  EXPECT_EQ(rotated.psi, s.psi);
}
