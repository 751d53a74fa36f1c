/*
 * Converts between a symmetric matrix and its LDL' factors in both directions, and tests the
 * repairs made on the way. covariance_from_ldl sets negative pivots to 0 in the caller's d and
 * then builds S. make_positive_definite factors a packed matrix and raises pivots that are too
 * small, with modified_ldl_decomposition and modified_pivot tested below it as the inner steps.
 * Both can write a note to console and report, but only if a channel is passed, its print level
 * allows it and the kind has a name.
 */
#include "model/ldl_covariance.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/matrix_builders.h"

namespace {

// The channel refers to the two streams, so a Streams object must outlive every channel made from
// it.
struct Streams {
  std::ostringstream console;
  std::ostringstream report;
  LdlNoteChannel channel(int printtype) { return LdlNoteChannel{printtype, console, report}; }
};

TEST(CovarianceFromLdl, ClipsNegativeDiagonalInCallersArrayAndBuildsLdlt) {
  Vector d = vector_of({1.0, -0.5});
  Matrix S;
  covariance_from_ldl(kLdlPsi, d, vector_of({0.3}), S);
  EXPECT_EQ(d, vector_of({1.0, 0.0}));
  ASSERT_EQ(S.rows(), 2);
  EXPECT_DOUBLE_EQ(S(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(S(2, 1), 0.3);
  EXPECT_DOUBLE_EQ(S(1, 2), 0.3);
  // With the second pivot clipped to 0, what remains is 0.3^2 * 1 = 0.09. Without the clipping it
  // would be -0.41.
  EXPECT_DOUBLE_EQ(S(2, 2), 0.09);
}

TEST(CovarianceFromLdl, ThreeByThreeMatchesHandProduct) {
  // L = [1 0 0; 0.5 1 0; -0.2 0.4 1], d = (2, 1, 0.5):
  // S = L diag(d) L' computed by hand.
  Vector d = vector_of({2.0, 1.0, 0.5});
  Matrix S;
  covariance_from_ldl(kLdlTheta, d, vector_of({0.5, -0.2, 0.4}), S);
  // For example, S(3,2) = (-0.2)(0.5)(2) + (0.4)(1) = 0.2 and S(3,3) = 0.04 * 2 + 0.16 * 1 + 0.5 =
  // 0.74.
  const double expected[3][3] = {{2.0, 1.0, -0.4}, {1.0, 1.5, 0.2}, {-0.4, 0.2, 0.74}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(S(i, j), expected[i - 1][j - 1], 1e-15) << i << "," << j;
  }
}

TEST(CovarianceFromLdl, OrderOneIgnoresEmptyLowerPartAndClipsNaN) {
  Vector d = vector_of({-2.0});
  Matrix S;
  covariance_from_ldl(kLdlPsi, d, Vector(), S);
  EXPECT_EQ(S(1, 1), 0.0);
  // NaN < 0 is false, so a plain test for negative values would let the NaN through into S.
  d = vector_of({std::numeric_limits<double>::quiet_NaN()});
  covariance_from_ldl(kLdlPsi, d, Vector(), S);
  EXPECT_EQ(d(1), 0.0);
  EXPECT_EQ(S(1, 1), 0.0);
  d = vector_of({0.7});
  covariance_from_ldl(kLdlPsi, d, Vector(), S);
  EXPECT_EQ(S(1, 1), 0.7);
}

TEST(CovarianceFromLdl, ZeroEigenvalueNoteOnlyAtFirstModelPrint20WithRequest) {
  struct Case {
    const char* what;
    int kind;
    int printtype;
    bool request;
    const char* line;
  };
  const Case cases[] = {
      {"psi at print 20", kLdlPsi, 20, true, " PSI (  2 by   2):     1 Zero eigenvalue(s)\n"},
      {"theta at print 20", kLdlTheta, 20, true, " THETA (  2 by   2):     1 Zero eigenvalue(s)\n"},
      {"no request", kLdlPsi, 20, false, ""},
      {"first model's print 2", kLdlPsi, 2, true, ""},
      {"first model's print 3", kLdlTheta, 3, true, ""},
      {"other kind", 3, 20, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Streams out;
    const LdlNoteChannel channel = out.channel(c.printtype);
    Vector d = vector_of({1.0, -0.5});
    Matrix S;
    // A null channel stands for no request. The pivot is clipped in each of these cases; just the
    // note depends on kind and print level.
    covariance_from_ldl(c.kind, d, vector_of({0.3}), S, c.request ? &channel : nullptr);
    EXPECT_EQ(out.console.str(), c.line);
    EXPECT_EQ(out.report.str(), c.line);
  }
}

TEST(CovarianceFromLdl, NoNoteWithoutClipping) {
  Streams out;
  const LdlNoteChannel channel = out.channel(20);
  // A pivot that is exactly 0 makes S singular but needs no clipping, and the note reports clipped
  // pivots, so nothing is written.
  Vector d = vector_of({1.0, 0.0});
  Matrix S;
  covariance_from_ldl(kLdlPsi, d, vector_of({0.3}), S, &channel);
  EXPECT_EQ(out.report.str(), "");
}

// One matrix to factor, given by rows, with the pivots d and the lower part l expected for it. The
// flag note says whether a pivot had to be changed, and with it whether the line about the repair
// is expected.
struct RepairCase {
  const char* what;
  std::vector<std::vector<double>> S;
  std::vector<double> d;
  std::vector<double> l;
  bool note;
};

TEST(MakePositiveDefinite, PivotRuleCases) {
  // Expected factors worked by hand from the pivot rule
  // d = max(|c|, 1e-6, delta, theta^2 / beta^2).
  const RepairCase cases[] = {
      // Exact factorisation of a positive definite matrix: all pivots clear
      // the floors. S = L diag(2, 1.5, 0.5) L' with L21 = 0.5, L31 = 0.25, L32 = -0.2.
      {"positive definite", {{2.0, 1.0, 0.5}, {1.0, 2.0, -0.05}, {0.5, -0.05, 0.685}},
       {2.0, 1.5, 0.5}, {0.5, 0.25, -0.2}, false},
      {"order one negative", {{-0.3}}, {0.3}, {}, true},
      {"order one zero", {{0.0}}, {1e-6}, {}, true},
      {"zero matrix of order 3", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1e-6, 1e-6, 1e-6}, {0, 0, 0}, true},
      // gamma = 1, xi = 2, beta^2 = max(1, 2/2) = 1; theta(1) = 2 raises d(1) to 4,
      // L21 = 0.5, c22 = 1 - 4 (0.5)^2 = 0 becomes the floor 1e-6.
      {"indefinite", {{1.0, 2.0}, {2.0, 1.0}}, {4.0, 1e-6}, {0.5}, true},
      // Frobenius norm 2000: the floor is delta = 2e-6 instead of 1e-6.
      {"large norm floor", {{2000.0, 0.0}, {0.0, 0.0}}, {2000.0, 2e-6}, {0.0}, true},
      // A positive definite matrix whose second pivot (1e-7) lies below 1e-6.
      {"tiny positive pivot", {{1.0, 0.0}, {0.0, 1e-7}}, {1.0, 1e-6}, {0.0}, true},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.what);
    Streams out;
    const LdlNoteChannel channel = out.channel(20);
    const int n = static_cast<int>(c.S.size());
    const Vector S = packed_of(matrix_of(c.S));
    Vector d, l;
    make_positive_definite(n, S, d, l, kLdlTheta, &channel);
    // S is built a second time from the case, so the comparison does not depend on the vector that
    // was passed in.
    EXPECT_EQ(S, packed_of(matrix_of(c.S)));  // never changed
    ASSERT_EQ(d.size(), n);
    ASSERT_EQ(l.size(), n * (n - 1) / 2);
    // The tolerance is relative, with a tiny absolute part. A fixed 1e-15 would be loose for
    // pivots at the 1e-6 floor and too tight for the pivot of 2000.
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(d(i), c.d[i - 1], 1e-15 * std::abs(c.d[i - 1]) + 1e-22);
    for (int i = 1; i <= l.size(); ++i) EXPECT_NEAR(l(i), c.l[i - 1], 1e-15);
    // The order is printed three characters wide, so a single digit gets two blanks in front and
    // two digits get one.
    const std::string line = " THETA (" + std::string(n < 10 ? "  " : " ") + std::to_string(n) + " by " +
                             std::string(n < 10 ? "  " : " ") + std::to_string(n) +
                             ") was indefinite and has been made positive definite by modifying the LDL' "
                             "decomposition.\n";
    EXPECT_EQ(out.console.str(), c.note ? line : "");
    EXPECT_EQ(out.report.str(), c.note ? line : "");
  }
}

TEST(MakePositiveDefinite, ExactFactorsRebuildTheMatrix) {
  // Each diagonal entry exceeds the sum of the absolute values beside it, for instance 4 against
  // 2.5, so the matrix is positive definite. No pivot needs changing and the factors must multiply
  // back to the same matrix; a raised pivot would show as a difference.
  const std::vector<std::vector<double>> rows = {
      {4.0, 1.2, -0.8, 0.5}, {1.2, 3.0, 0.4, -0.3}, {-0.8, 0.4, 2.5, 0.6}, {0.5, -0.3, 0.6, 1.8}};
  Vector d, l;
  make_positive_definite(4, packed_of(matrix_of(rows)), d, l);
  Matrix S;
  covariance_from_ldl(kLdlTheta, d, l, S);
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(S(i, j), rows[i - 1][j - 1], 1e-14);
  }
}

TEST(MakePositiveDefinite, NotesFollowKindAndPrint) {
  struct Case {
    const char* what;
    int kind;
    int printtype;
    bool request;
    const char* line;
  };
  const Case cases[] = {
      {"psi", kLdlPsi, 20, true,
       " PSI (  1 by   1) was indefinite and has been made positive definite by modifying the LDL' decomposition.\n"},
      {"print 2", kLdlPsi, 2, true, ""},
      {"no request", kLdlPsi, 20, false, ""},
      {"no kind", kLdlNoKind, 20, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Streams out;
    const LdlNoteChannel channel = out.channel(c.printtype);
    Vector d, l;
    make_positive_definite(1, packed_of(matrix_of({{-0.3}})), d, l, c.kind, c.request ? &channel : nullptr);
    // The pivot -0.3 becomes 0.3 in every case: the channel and the kind decide about the note,
    // not about the repair.
    EXPECT_EQ(d(1), 0.3);
    EXPECT_EQ(out.console.str(), c.line);
    EXPECT_EQ(out.report.str(), c.line);
  }
}

TEST(ModifiedLdlDecomposition, FlagStaysNegativeOnceAPivotChanged) {
  // The first pivot is raised (-1), the second is exact: the flag stays -1.
  Vector A = packed_of(matrix_of({{-1.0, 0.0}, {0.0, 2.0}}));
  // The factors replace the matrix in its packed array. For order 2 the elements 1 and 3 are the
  // pivots and element 2 is the lower part, and the pivot -1 comes out as its absolute value 1.
  EXPECT_EQ(modified_ldl_decomposition(2, A), -1);
  EXPECT_EQ(A(1), 1.0);
  EXPECT_EQ(A(3), 2.0);
  Vector B = packed_of(matrix_of({{2.0, 0.0}, {0.0, 3.0}}));
  EXPECT_EQ(modified_ldl_decomposition(2, B), 0);
}

TEST(ModifiedPivot, OrderOneLeavesOutTheColumnBound) {
  // The flag starts at 1, a value that neither outcome expected below uses, so a call that left it
  // alone would be noticed.
  int flag = 1;
  double c = 0.5;
  modified_pivot(c, 10.0, 1.0, 1e-9, true, flag);
  EXPECT_EQ(c, 0.5);
  EXPECT_EQ(flag, 0);
  // With the column bound in force, 10^2 / 1 = 100 exceeds 0.5 and becomes the pivot, so the flag
  // turns to -1. The call before skipped that bound and left 0.5 as it was.
  modified_pivot(c, 10.0, 1.0, 1e-9, false, flag);
  EXPECT_EQ(c, 100.0);
  EXPECT_EQ(flag, -1);
  double nan = std::numeric_limits<double>::quiet_NaN();
  // The column bound is tiny here, so the result shows that a NaN pivot ends at the 1e-6 floor
  // instead of passing through the maximum.
  modified_pivot(nan, 1e-9, 1.0, 1e-9, false, flag);
  EXPECT_EQ(nan, 1e-6);
}

}  // namespace
