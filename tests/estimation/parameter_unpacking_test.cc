/*
 * Checks that unpack_free_parameters puts each entry of a parameter vector into the model elements
 * that the numbering assigned to it. The tests set fix codes and equality groups, number the
 * parameters, copy the specification, unpack a vector and compare with the copy. Changes meant to
 * affect the numbering must come before number(), and the copy after it, so that both sides hold
 * the same codes.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "estimation/estimation_engine.h"
#include "model/process_model.h"
#include "support/test_models.h"

namespace {

void number(ModelSpecification& spec, ModelFitState& fit) {
  std::ostringstream report, console;
  ProcessModel(spec, fit).number_free_parameters(report, console);
}

// Gives x(1) = 0.51, x(2) = 0.52 and so on: the values differ, so an element that takes a
// neighbour's parameter fails the comparison.
Vector trial_vector(int n) {
  Vector x(n);
  for (int k = 1; k <= n; ++k) x(k) = 0.01 * k + 0.5;
  return x;
}

// Every element coded 1000 + k holds x(k); every fixed element its old value.
template <typename Codes, typename Values>
void expect_unpacked(const Codes& fix, const Values& val, const Values& before, const Vector& x) {
  // The codes set the length, so an empty array passes without a check.
  for (int e = 0; e < fix.size(); ++e) {
    const int code = fix.data()[e];
    EXPECT_EQ(val.data()[e], code == 0 ? before.data()[e] : x(code - 1000)) << "element " << e;
  }
}

TEST(UnpackFreeParameters, EveryFreeElementTakesItsParameter) {
  ModelSpecification spec = make_test_specification({.nma = 2, .spear = 1});
  spec.loadfix(1, 2) = 0;
  // The fixed values 0.123, -0.4 and 0.2 lie below every trial value (above 0.5), so an overwrite
  // shows.
  spec.loadval(1, 2) = 0.123;
  spec.Bfix(2, 1, 2) = 0;
  spec.Bval(2, 1, 2) = -0.4;
  spec.rhofix(3) = 0;
  spec.rhoval(3) = 0.2;
  spec.loadequ(2, 1) = 9;  // a group: one parameter for two loadings
  spec.loadequ(4, 2) = 9;
  ModelFitState fit;
  number(spec, fit);
  const ModelSpecification before = spec;
  const Vector x = trial_vector(fit.npar());
  EstimationEngine(spec, fit).unpack_free_parameters(x);
  EXPECT_EQ(fit.para, x);
  expect_unpacked(spec.loadfix, spec.loadval, before.loadval, x);
  expect_unpacked(spec.Afix, spec.Aval, before.Aval, x);
  expect_unpacked(spec.Bfix, spec.Bval, before.Bval, x);
  expect_unpacked(spec.dpsifix, spec.dpsival, before.dpsival, x);
  expect_unpacked(spec.kpsifix, spec.kpsival, before.kpsival, x);
  expect_unpacked(spec.rhofix, spec.rhoval, before.rhoval, x);
  expect_unpacked(spec.xifix, spec.xival, before.xival, x);
  expect_unpacked(spec.epsfix, spec.epsval, before.epsval, x);
  expect_unpacked(spec.dthetafix, spec.dthetaval, before.dthetaval, x);
  expect_unpacked(spec.kthetafix, spec.kthetaval, before.kthetaval, x);
  // expect_unpacked trusts the codes it is given; these two checks test the fixed loading and the
  // shared parameter without them.
  EXPECT_EQ(spec.loadval(1, 2), 0.123);
  EXPECT_EQ(spec.loadval(2, 1), spec.loadval(4, 2));
  EXPECT_EQ(spec.psival, before.psival);
  EXPECT_EQ(spec.loadfix, before.loadfix);
}

TEST(UnpackFreeParameters, AbsentPartsAreNotWritten) {
  // Arrays left over from another set-up carry codes, but kpsi does not exist
  // for a diagonal Psi and rho and xi do not exist without SPEAR.
  ModelSpecification spec = make_test_specification({.nar = 0, .nma = 0, .psi_diagonal = 1});
  ModelFitState fit;
  number(spec, fit);
  EXPECT_EQ(fit.npar(), 8 + 2 + 4);  // loadings, dpsi, eps: no Theta with r = 0
  // Filled after the numbering, so npar stays 14. Both codes are within range: a stray write would
  // turn 0.7 into x(1) = 0.51.
  spec.kpsifix.assign(1, 1001);
  spec.kpsival.assign(1, 0.7);
  spec.rhofix.assign(4, 1001);
  spec.rhoval.assign(4, 0.1);
  spec.xifix.assign(4, 1002);
  spec.xival.assign(4, 0.2);
  const ModelSpecification before = spec;
  EstimationEngine(spec, fit).unpack_free_parameters(trial_vector(fit.npar()));
  EXPECT_EQ(spec.kpsival, before.kpsival);
  EXPECT_EQ(spec.rhoval, before.rhoval);
  EXPECT_EQ(spec.xival, before.xival);
  // Shows that unpacking did run, since the checks above would also pass if it wrote nothing.
  EXPECT_NE(spec.loadval, before.loadval);
}

TEST(UnpackFreeParameters, UnpackingParaChangesNothing) {
  ModelSpecification spec = make_test_specification(TestModelSizes{});
  // Set before number(), which takes the starting values into fit.para.
  for (int e = 0; e < spec.loadval.size(); ++e) spec.loadval.data()[e] = 0.1 * e;
  ModelFitState fit;
  number(spec, fit);
  const ModelSpecification before = spec;
  const Vector para = fit.para;
  EstimationEngine(spec, fit).unpack_free_parameters(para);
  EXPECT_EQ(spec.loadval, before.loadval);
  EXPECT_EQ(spec.Aval, before.Aval);
  EXPECT_EQ(spec.dthetaval, before.dthetaval);
  EXPECT_EQ(fit.para, para);
}

}  // namespace
