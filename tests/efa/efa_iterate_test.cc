#include "efa/efa_iterate.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "efa/efa_discrepancy.h"
#include "efa_test_support.h"
#include "support/matrix_builders.h"

namespace {

struct Step {
  double step = 0.0;
  IntVector Delta_In;
  int NZP = -1, POB = -1;
  std::string printed;
};

// NLESR on [H g; g' 1] for the packed Hessian H and gradient g.
Step bounded_step(const std::vector<double>& H, const std::vector<double>& g, Vector& Psi, Vector& HessG) {
  const int p = static_cast<int>(g.size());
  HessG.assign(augmented_size(p), 0.0);
  for (int c = 1; c <= packed_size(p); ++c) HessG(c) = H[c - 1];
  for (int i = 1; i <= p; ++i) HessG(packed_index(p + 1, i)) = g[i - 1];
  HessG(augmented_size(p)) = 1.0;
  Step s;
  std::ostringstream out;
  NLESR(out, HessG, p, s.step, Psi, s.Delta_In, s.NZP, s.POB);
  s.printed = out.str();
  return s;
}

// The numbered rows of an iteration table (row 0 first).
std::vector<std::string> rows_of(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.size() >= 36 && line.substr(0, 4).find_first_not_of(' ') == std::string::npos && std::isdigit(line[4]))
      rows.push_back(line);
  return rows;
}

}  // namespace

TEST(Nlesr, InteriorNewtonStepOnEveryVariable) {
  Vector Psi = vector_of({0.4, 0.6});
  Vector HessG;
  const Step s = bounded_step({2, 0.5, 1}, {0.3, -0.4}, Psi, HessG);
  EXPECT_EQ(s.Delta_In, IntVector(2, 1));
  EXPECT_EQ(s.step, 1.0);
  EXPECT_EQ(s.NZP, 0);
  EXPECT_EQ(s.POB, 0);
  // -H⁻¹g, H = [[2, .5], [.5, 1]], det 1.75
  EXPECT_NEAR(HessG(packed_index(3, 1)), -(1 * 0.3 - 0.5 * -0.4) / 1.75, 1e-15);
  EXPECT_NEAR(HessG(packed_index(3, 2)), -(2 * -0.4 - 0.5 * 0.3) / 1.75, 1e-15);
  EXPECT_EQ(s.printed, "");
}

TEST(Nlesr, TiesGoToTheLowerIndexAndNearZeroPivotsAreCounted) {
  // Equal ratios b²/h; after sweeping variable 1, variable 2's pivot is
  // 1 - 0.99999² ≈ 2e-5, below 0.001 of its diagonal: it stays out.
  Vector Psi = vector_of({0.5, 0.5});
  Vector HessG;
  const Step s = bounded_step({1, 0.99999, 1}, {-1, -1}, Psi, HessG);
  EXPECT_EQ(s.Delta_In(1), 1);
  EXPECT_EQ(s.Delta_In(2), -1);
  EXPECT_EQ(s.NZP, 1);
}

TEST(Nlesr, StepIsShortenedToReachTheBound) {
  struct Case {
    const char* what;
    double psi, gradient, step;
  };
  for (const Case& c : {Case{"upper", 99.5, -1.0, 0.5}, Case{"lower", 0.25, 1.0, 0.25}}) {
    SCOPED_TRACE(c.what);
    Vector Psi = vector_of({c.psi});
    Vector HessG;
    const Step s = bounded_step({1}, {c.gradient}, Psi, HessG);
    EXPECT_EQ(s.step, c.step);
    EXPECT_EQ(s.POB, 1);
  }
}

TEST(Nlesr, SnapsToBoundsAndResetsPointsOutsideThem) {
  Vector Psi = vector_of({1e-7, 0.5});
  Vector HessG;
  // At the lower bound with a gradient that points out of the interval: held.
  Step s = bounded_step({1, 0, 1}, {0.2, -0.1}, Psi, HessG);
  EXPECT_EQ(Psi(1), 0.0);
  EXPECT_EQ(s.Delta_In(1), -1);
  EXPECT_EQ(s.Delta_In(2), 1);
  EXPECT_EQ(s.POB, 1);
  // ... and with one that points in: swept in.
  Psi = vector_of({1e-7, 0.5});
  s = bounded_step({1, 0, 1}, {-0.2, -0.1}, Psi, HessG);
  EXPECT_EQ(s.Delta_In(1), 1);
  Psi = vector_of({-0.3, 0.2});
  s = bounded_step({1, 0, 1}, {-0.2, -0.1}, Psi, HessG);
  EXPECT_EQ(Psi, vector_of({0.5, 0.5}));
}

TEST(EfaIterate, StationaryStartReturnsAfterOneIteration) {
  const EfaFixture f = read_efa_fixture("four_one");
  Vector Psi = f.Psi;
  std::ostringstream out;
  EXPECT_EQ(efa_iterate(out, true, f.p, f.m, 100, kOlsMethod, 1e-4, f.R, Psi), 0);
  const std::vector<std::string> rows = rows_of(out.str());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].substr(0, 5), "    1");
  for (int i = 1; i <= f.p; ++i) EXPECT_NEAR(Psi(i), f.Psi(i), 1e-9);
}

TEST(EfaIterate, ConvergesFromAFarStartWithFullSteps) {
  const EfaFixture f = read_efa_fixture("nine_three");
  Vector Psi(f.p, 0.5);
  std::ostringstream out;
  EXPECT_EQ(efa_iterate(out, true, f.p, f.m, 100, kOlsMethod, 1e-10, f.R, Psi), 0);
  for (int i = 1; i <= f.p; ++i) EXPECT_NEAR(Psi(i), f.Psi(i), 1e-8);
  const std::vector<std::string> rows = rows_of(out.str());
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows.back().substr(36, 20), "  1.0E+0   0   0   0");  // the last steps are full Newton steps
}

TEST(EfaIterate, NoFreeVariableRunsToTheLimit) {
  // R - 0 has a negative eigenvalue: at the lower bound every gradient points
  // out of the interval, so no variable is free and G stays the most
  // negative double (printed as asterisks); no halving lowers F = ½(-1)².
  Vector Psi = vector_of({0.0, 0.0});
  std::ostringstream out;
  EXPECT_EQ(efa_iterate(out, true, 2, 1, 2, kOlsMethod, 1e-4, vector_of({1, 2, 1}), Psi), -1);
  const std::vector<std::string> rows = rows_of(out.str());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], "    2      0.500000000000***********  3.1E-2   5   0   2");
  EXPECT_NE(out.str().find(" | Iteration limit reached; Brisel has terminated. |\n"), std::string::npos);
}
