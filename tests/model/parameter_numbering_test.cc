/*
 * Checks how number_free_parameters turns the codes of a specification into parameter numbers and
 * start values. A free element gets the code 1000 + n, its start goes to fit.para(n), and fixed
 * elements keep the code 0. Numbers run without gaps through the loadings, A, B, psi, rho, xi, eps
 * and theta, and members of an equality group share one. In an exploratory fit the loading codes
 * are first reset from the start loadings and markers, unless the specification comes from a
 * start-values record. Since the specification is changed in place, the tests read the results
 * from both spec and fit.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "model/process_model.h"
#include "support/test_models.h"

namespace {

// Every numbered element holds the value of its parameter.
void expect_values_follow_para(const ModelSpecification& spec, const ModelFitState& fit) {
  // An ASSERT inside the lambda leaves the lambda alone, so the remaining elements are still
  // checked. The range checks come first because fix - 1000 is used as a 1-based index into para.
  auto check = [&fit](int fix, double val) {
    if (fix == 0) return;
    ASSERT_GT(fix, 1000);
    ASSERT_LE(fix - 1000, fit.npar());
    EXPECT_EQ(val, fit.para(fix - 1000));
  };
  // Code and value arrays of a matrix have the same shape, so the same flat offset addresses the
  // same element in both.
  for (int e = 0; e < spec.loadfix.size(); ++e) check(spec.loadfix.data()[e], spec.loadval.data()[e]);
  for (int e = 0; e < spec.Afix.size(); ++e) check(spec.Afix.data()[e], spec.Aval.data()[e]);
  for (int e = 0; e < spec.Bfix.size(); ++e) check(spec.Bfix.data()[e], spec.Bval.data()[e]);
  for (int i = 1; i <= spec.dpsifix.size(); ++i) check(spec.dpsifix(i), spec.dpsival(i));
  for (int i = 1; i <= spec.kpsifix.size(); ++i) check(spec.kpsifix(i), spec.kpsival(i));
  for (int i = 1; i <= spec.epsfix.size(); ++i) check(spec.epsfix(i), spec.epsval(i));
  for (int i = 1; i <= spec.rhofix.size(); ++i) check(spec.rhofix(i), spec.rhoval(i));
  for (int i = 1; i <= spec.xifix.size(); ++i) check(spec.xifix(i), spec.xival(i));
  for (int i = 1; i <= spec.dthetafix.size(); ++i) check(spec.dthetafix(i), spec.dthetaval(i));
  for (int i = 1; i <= spec.kthetafix.size(); ++i) check(spec.kthetafix(i), spec.kthetaval(i));
}

// The confirmatory two-factor AR(1) model with a simple loading structure.
ModelSpecification simple_structure_model(int psi_diagonal) {
  ModelSpecification spec = make_test_specification({.psi_diagonal = psi_diagonal});
  const int codes[4][2] = {{1, 0}, {1, 0}, {0, 1}, {0, 1}};
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 2; ++j) {
      spec.loadfix(i, j) = codes[i - 1][j - 1];
      // The starts differ within each matrix (0.11, 0.12, 0.21 and so on), so a value stored under
      // the wrong number would be noticed.
      spec.loadval(i, j) = 0.1 * i + 0.01 * j;
    }
  }
  for (int e = 0; e < spec.Aval.size(); ++e) spec.Aval.data()[e] = 0.2 + 0.1 * e;
  for (int i = 1; i <= 4; ++i) spec.epsval(i) = 0.3 + 0.05 * i;
  return spec;
}

struct Streams {
  std::ostringstream report;
  std::ostringstream console;
};

TEST(NumberFreeParameters, EighteenParameterExampleCodes) {
  ModelSpecification spec = simple_structure_model(0);
  ModelFitState fit;
  Streams out;
  ProcessModel(spec, fit).number_free_parameters(out.report, out.console);
  EXPECT_EQ(fit.npar(), 18);
  // Loadings are numbered down column 1 and then column 2; fixed elements are passed over without
  // using up a number.
  EXPECT_EQ(spec.loadfix(1, 1), 1001);
  EXPECT_EQ(spec.loadfix(2, 1), 1002);
  EXPECT_EQ(spec.loadfix(3, 2), 1003);
  EXPECT_EQ(spec.loadfix(4, 2), 1004);
  EXPECT_EQ(spec.loadfix(1, 2), 0);
  EXPECT_EQ(spec.loadfix(3, 1), 0);
  // A is numbered along its rows, unlike the loadings: (1,2) comes before (2,1).
  EXPECT_EQ(spec.Afix(1, 1, 1), 1005);
  EXPECT_EQ(spec.Afix(1, 1, 2), 1006);
  EXPECT_EQ(spec.Afix(1, 2, 1), 1007);
  EXPECT_EQ(spec.Afix(1, 2, 2), 1008);
  EXPECT_EQ(spec.dpsifix(1), 1009);
  EXPECT_EQ(spec.dpsifix(2), 1010);
  EXPECT_EQ(spec.kpsifix(1), 1011);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(spec.epsfix(i), 1011 + i);
  EXPECT_EQ(spec.dthetafix(1), 1016);
  EXPECT_EQ(spec.dthetafix(2), 1017);
  EXPECT_EQ(spec.kthetafix(1), 1018);
  expect_values_follow_para(spec, fit);
  EXPECT_EQ(fit.para(1), spec.loadval(1, 1));
  EXPECT_EQ(fit.para(9), 0.25);   // dpsi start of the reader
  EXPECT_EQ(fit.para(16), 0.75);  // dtheta start of the reader
}

TEST(NumberFreeParameters, DiagonalPsiSkipsKpsi) {
  ModelSpecification spec = simple_structure_model(1);
  ModelFitState fit;
  Streams out;
  ProcessModel(spec, fit).number_free_parameters(out.report, out.console);
  EXPECT_EQ(fit.npar(), 17);
  EXPECT_EQ(spec.dpsifix(2), 1010);
  // With psi diagonal the kpsi element takes no number, so eps starts at 1011 instead of 1012 and
  // everything after it moves down by one.
  EXPECT_EQ(spec.epsfix(1), 1011);
  EXPECT_EQ(spec.kthetafix(1), 1017);
}

TEST(NumberFreeParameters, GroupAcrossMatricesTakesFirstMembersDefaultStart) {
  ModelSpecification spec = simple_structure_model(0);
  // Code 2 asks for the default start of 0.5, while code 1 keeps the value given. The loading is
  // reached before A, so its 0.5 replaces the 0.8 of A(1,1,1).
  spec.loadfix(2, 1) = 2;
  spec.loadequ(2, 1) = 5;
  spec.Afix(1, 1, 1) = 1;
  spec.Aequ(1, 1, 1) = 5;
  spec.Aval(1, 1, 1) = 0.8;
  ModelFitState fit;
  Streams out;
  ProcessModel(spec, fit).number_free_parameters(out.report, out.console);
  EXPECT_EQ(spec.loadfix(2, 1), 1002);
  EXPECT_EQ(spec.Afix(1, 1, 1), 1002);
  EXPECT_EQ(spec.loadval(2, 1), 0.5);
  EXPECT_EQ(spec.Aval(1, 1, 1), 0.5);
  // Loadings use 1001 to 1004 and A(1,1,1) reuses 1002, so the next new number is 1005.
  EXPECT_EQ(spec.Afix(1, 1, 2), 1005);  // the numbers stay contiguous
  EXPECT_EQ(fit.npar(), 17);
  expect_values_follow_para(spec, fit);
}

TEST(NumberFreeParameters, GroupStartComesFromFirstMemberInWalkOrder) {
  // AR matrices are walked row by row: A(1,1,2) comes before A(1,2,1).
  // Loadings are walked column by column: (2,1) comes before (1,2).
  ModelSpecification spec = simple_structure_model(0);
  spec.Aequ(1, 2, 1) = 7;
  spec.Aval(1, 2, 1) = 0.9;
  spec.Aequ(1, 1, 2) = 7;
  spec.Aval(1, 1, 2) = 0.3;
  spec.loadfix(1, 2) = 1;
  spec.loadequ(1, 2) = 8;
  spec.loadval(1, 2) = 0.4;
  spec.loadequ(2, 1) = 8;
  spec.loadval(2, 1) = 0.6;
  ModelFitState fit;
  Streams out;
  ProcessModel(spec, fit).number_free_parameters(out.report, out.console);
  EXPECT_EQ(spec.Afix(1, 1, 2), spec.Afix(1, 2, 1));
  EXPECT_EQ(spec.Aval(1, 2, 1), 0.3);
  EXPECT_EQ(spec.loadfix(1, 2), spec.loadfix(2, 1));
  EXPECT_EQ(spec.loadfix(2, 1), 1002);
  EXPECT_EQ(spec.loadval(1, 2), 0.6);
  // Freeing loading (1,2) makes 19 free elements; two groups of two save one number each, leaving
  // 17.
  EXPECT_EQ(fit.npar(), 17);
  expect_values_follow_para(spec, fit);
}

TEST(NumberFreeParameters, RenumberingGivesSameCodesAndCurrentValues) {
  ModelSpecification spec = simple_structure_model(0);
  spec.loadfix(3, 2) = 2;  // a default start, replaced by the first numbering
  ModelFitState fit;
  Streams out;
  ProcessModel model(spec, fit);
  model.number_free_parameters(out.report, out.console);
  const ModelSpecification first = spec;
  // Drops the arrays of the first numbering before the second one fills them again.
  fit.release_parameter_arrays();
  spec.loadval(1, 1) = 0.77;
  spec.loadval(3, 2) = -0.2;
  model.number_free_parameters(out.report, out.console);
  EXPECT_EQ(spec.loadfix, first.loadfix);
  EXPECT_EQ(spec.Afix, first.Afix);
  EXPECT_EQ(spec.kthetafix, first.kthetafix);
  EXPECT_EQ(fit.npar(), 18);
  EXPECT_EQ(fit.para(1), 0.77);
  // The first pass replaced code 2 by 1003, which counts as free with its own value, so -0.2 is
  // kept rather than reset to 0.5.
  EXPECT_EQ(fit.para(3), -0.2);
  expect_values_follow_para(spec, fit);
}

TEST(NumberFreeParameters, NothingFreeStillNumbersPsi) {
  ModelSpecification spec = make_test_specification({.mv = 3, .nf = 2, .nar = 0, .nma = 0});
  spec.loadfix.fill(0);
  spec.epsfix.fill(0);
  ModelFitState fit;
  Streams out;
  ProcessModel(spec, fit).number_free_parameters(out.report, out.console);
  // Two dpsi and one kpsi. With neither AR nor MA terms no theta element is numbered.
  EXPECT_EQ(fit.npar(), 3);
  EXPECT_EQ(spec.dpsifix(1), 1001);
  EXPECT_EQ(spec.kpsifix(1), 1003);
}

TEST(NumberFreeParameters, SpearPartsFollowPsiAndPrecedeEps) {
  ModelSpecification spec = make_test_specification({.mv = 2, .nf = 1, .spear = 1});
  // A fixed rho takes no number, so xi follows directly at 1006.
  spec.rhofix(2) = 0;
  spec.xifix(1) = 2;
  ModelFitState fit;
  Streams out;
  ProcessModel(spec, fit).number_free_parameters(out.report, out.console);
  // loadings 1001-1002, A 1003, dpsi 1004, rho(1) 1005, xi 1006-1007,
  // eps 1008-1009, dtheta 1010.
  EXPECT_EQ(spec.rhofix(1), 1005);
  EXPECT_EQ(spec.rhofix(2), 0);
  EXPECT_EQ(spec.xifix(1), 1006);
  EXPECT_EQ(spec.xival(1), 0.5);
  EXPECT_EQ(spec.epsfix(2), 1009);
  EXPECT_EQ(spec.dthetafix(1), 1010);
  EXPECT_EQ(fit.npar(), 10);
}

// Exploratory two-factor model with marker variables 3 (factor 1) and 1
// (factor 2) and start loadings to be rotated.
struct ExploratoryStart {
  ModelSpecification spec;
  ModelFitState fit;
  Matrix start_loadings;
  Matrix factor_correlations;
  IntMatrix markers;

  explicit ExploratoryStart(int load_free) {
    spec = make_test_specification({.fatype = 1});
    spec.load_free = load_free;
    // The constructor prepares inputs that the reset must overwrite or ignore; number() must run
    // before a test reads the results.
    spec.loadequ(2, 2) = 3;  // an exploratory fit ignores loading groups
    start_loadings.assign(4, 2, 0.0);
    const double values[4][2] = {{0.2, 0.7}, {0.6, 0.3}, {0.8, 0.1}, {0.5, 0.4}};
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 2; ++j) start_loadings(i, j) = values[i - 1][j - 1];
    }
    // An impossible correlation, so the checks for 1.0 on the diagonal show that the call has
    // written the matrix.
    factor_correlations.assign(2, 2, 5.0);
    markers.assign(2, 2, 0);
    // Each column of markers is a pair: the variable in row 1 and its factor in row 2. A marker
    // has its loading on the other factor fixed, here (3,2) and (1,1).
    markers(1, 1) = 3;
    markers(1, 2) = 1;
    markers(2, 1) = 1;
    markers(2, 2) = 2;
  }

  void number() {
    Streams out;
    // The matrices are passed by address and the call may update them, so the tests compare
    // loadval with start_loadings as it stands afterwards. The null pointer is the place of the
    // one-factor loadings.
    ProcessModel(spec, fit).number_free_parameters(out.report, out.console, &markers, &start_loadings, nullptr,
                                                   &factor_correlations);
  }
};

TEST(NumberFreeParameters, ExploratoryTwoStageFixesRotatedLoadings) {
  ExploratoryStart start(0);
  start.number();
  const ModelSpecification& spec = start.spec;
  EXPECT_EQ(spec.loadfix, IntMatrix(4, 2, 0));
  // The codes the loadings would have had are kept in loadfix_fake: 2 for a free loading, 0 for
  // those fixed by the markers.
  const int saved[4][2] = {{0, 2}, {2, 2}, {2, 0}, {2, 2}};
  ASSERT_EQ(start.fit.loadfix_fake.rows(), 4);
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(start.fit.loadfix_fake(i, j), saved[i - 1][j - 1]) << i << j;
  }
  EXPECT_EQ(spec.loadval, start.start_loadings);
  EXPECT_EQ(start.factor_correlations(1, 1), 1.0);
  EXPECT_EQ(start.factor_correlations(2, 2), 1.0);
  EXPECT_EQ(start.factor_correlations(1, 2), start.factor_correlations(2, 1));
  EXPECT_EQ(spec.Afix(1, 1, 1), 1001);  // no loading is numbered
  // Just A, psi, eps and theta are counted: 4 + 3 + 4 + 3 = 14.
  EXPECT_EQ(start.fit.npar(), 4 + 3 + 4 + 3);
}

TEST(NumberFreeParameters, ExploratoryFreeLoadingsStartAtDefault) {
  ExploratoryStart start(1);
  start.number();
  const ModelSpecification& spec = start.spec;
  EXPECT_EQ(spec.loadfix(3, 2), 0);
  EXPECT_EQ(spec.loadfix(1, 1), 0);
  EXPECT_EQ(spec.loadval(3, 2), start.start_loadings(3, 2));  // fixed at the rotated value
  int numbered = 0;
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 2; ++j) {
      if (spec.loadfix(i, j) == 0) continue;
      ++numbered;
      // Free loadings start at the default 0.5 and not at their rotated values, because the reset
      // gives them code 2.
      EXPECT_EQ(spec.loadval(i, j), 0.5);
    }
  }
  EXPECT_EQ(numbered, 6);
  EXPECT_EQ(spec.loadfix(2, 1), 1001);  // column 1 skips the marker row 1
  // Rows 2 to 4 of column 1 use 1001 to 1003, so column 2 starts at 1004; its row 3 is then passed
  // over.
  EXPECT_EQ(spec.loadfix(1, 2), 1004);
  EXPECT_EQ(spec.loadfix(2, 2), 1005);  // no group in an exploratory fit
  // Codes are set aside only when the loadings are held fixed, so nothing is stored here.
  EXPECT_TRUE(start.fit.loadfix_fake.empty());
  expect_values_follow_para(spec, start.fit);
}

TEST(NumberFreeParameters, OneFactorExploratoryStart) {
  for (int load_free : {0, 1}) {
    SCOPED_TRACE(load_free);
    ModelSpecification spec = make_test_specification({.nf = 1, .fatype = 1});
    spec.load_free = load_free;
    Matrix fixed(4, 1, 0.0);
    for (int i = 1; i <= 4; ++i) fixed(i, 1) = 0.2 * i;
    ModelFitState fit;
    Streams out;
    // One factor needs no rotation: markers and start loadings are null, and the loadings come in
    // through the separate matrix.
    ProcessModel(spec, fit).number_free_parameters(out.report, out.console, nullptr, nullptr, &fixed);
    if (load_free == 0) {
      EXPECT_EQ(spec.loadfix, IntMatrix(4, 1, 0));
      EXPECT_EQ(spec.loadval, fixed);
    } else {
      // Without markers all four loadings are free, and the last starts at 0.5 although the matrix
      // passed in holds 0.8.
      EXPECT_EQ(spec.loadfix(4, 1), 1004);
      EXPECT_EQ(spec.loadval(4, 1), 0.5);
    }
  }
}

TEST(NumberFreeParameters, StartValuesRecordKeepsItsLoadingCoding) {
  // INBINA = 1: the exploratory reset is skipped; the codes set from the
  // fitted-model record are numbered as they stand.
  ModelSpecification spec = make_test_specification({.fatype = 1});
  spec.inbina = 1;
  spec.loadfix.fill(0);
  spec.loadfix(4, 2) = 1;
  spec.loadval(4, 2) = 0.35;
  ModelFitState fit;
  Streams out;
  // No start loadings or markers are passed, since the reset is skipped. The one free loading
  // becomes parameter 1 and keeps its 0.35.
  ProcessModel(spec, fit).number_free_parameters(out.report, out.console);
  EXPECT_EQ(spec.loadfix(4, 2), 1001);
  EXPECT_EQ(fit.para(1), 0.35);
  EXPECT_EQ(spec.loadfix(1, 1), 0);
}

}  // namespace
