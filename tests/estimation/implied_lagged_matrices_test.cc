/*
 * Checks implied_lagged_matrices, which turns the process, loading and unique-part values in a
 * specification into the factor matrices fit.phival and, on request, the manifest matrices
 * Sigma(k). Small cases are worked by hand; larger ones are compared with reference values read
 * from a fixture. The call also writes to the specification: it fills psival and puts clipped
 * pivots back into the value arrays, so the tests inspect spec and fit as well as sigma. Process
 * values that are not yet standardized must pass through standardize_process_values first, which
 * supplies the state covariance.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "estimation/estimation_engine.h"
#include "support/ldl_notes.h"
#include "support/reference_values.h"
#include "support/test_models.h"
#include "support/test_paths.h"

namespace {

// One manifest variable per factor with unit loading and no unique part, so
// that Sigma(k) = Phi(k).
ModelSpecification factor_model(int nf, int nar, int nma, int nlag) {
  // Manifest variables and factors are equal in number, so the unit loadings on the diagonal form
  // an identity matrix.
  ModelSpecification spec = make_test_specification({.mv = nf, .nf = nf, .nar = nar, .nma = nma, .nlag = nlag});
  for (int i = 1; i <= nf; ++i) spec.loadval(i, i) = 1.0;
  return spec;
}

TEST(ImpliedLaggedMatrices, WithoutProcessWeights) {
  ModelSpecification spec = factor_model(2, 0, 0, 2);
  // Psi is given by its factors L D L': dpsi holds the pivots and kpsi the elements below the unit
  // diagonal. Cell (2,1) is 0.5 * 0.6 = 0.3, and (2,2) is 0.5^2 * 0.6 + 0.8 = 0.95.
  spec.dpsival(1) = 0.6;
  spec.dpsival(2) = 0.8;
  spec.kpsival(1) = 0.5;
  ModelFitState fit;
  LaggedArray sigma;
  LdlNotes notes;
  EstimationEngine(spec, fit).implied_lagged_matrices(notes.channel, &sigma);
  EXPECT_TRUE(fit.theta1.empty());
  // Psi = [0.6, 0.3; 0.3, 0.15 + 0.8].
  EXPECT_NEAR(fit.phival(0, 1, 1), 0.6, 1e-15);
  EXPECT_NEAR(fit.phival(0, 2, 1), 0.3, 1e-15);
  EXPECT_NEAR(fit.phival(0, 2, 2), 0.95, 1e-15);
  // The call assembles Psi in spec, and without a process Phi(0) is that same matrix.
  EXPECT_EQ(spec.psival(1, 2), fit.phival(0, 1, 2));
  // White noise factors have no covariance across time, and these models have no specific
  // autoregressive parts.
  for (int k = 1; k <= 2; ++k) {
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) EXPECT_EQ(sigma(k, i, j), 0.0);
    }
  }
}

TEST(ImpliedLaggedMatrices, ScalarExamples) {
  struct Case {
    const char* what;
    int nar;
    int nma;
    double weight;
    double theta;
    double psi;
    double phi[3];
  };
  const double b = 0.4, psi = 0.5;
  // Theta is the part of the variance carried over from the past, psi the new shock, and Phi(0)
  // their sum. AR(1): 0.25 + 0.75 = 1, then halved at each lag. MA(1): 0.16 * 0.5 + 0.5 = 0.58,
  // then 0.4 * 0.5 = 0.2, then nothing beyond the order of the process.
  const Case cases[] = {
      {"AR(1)", 1, 0, 0.5, 0.25, 0.75, {1.0, 0.5, 0.25}},
      {"MA(1)", 0, 1, b, b * b * psi, psi, {b * b * psi + psi, b * psi, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSpecification spec = factor_model(1, c.nar, c.nma, 2);
    if (c.nar > 0) spec.Aval(1, 1, 1) = c.weight;
    if (c.nma > 0) spec.Bval(1, 1, 1) = c.weight;
    spec.dthetaval(1) = c.theta;
    spec.dpsival(1) = c.psi;
    ModelFitState fit;
    LdlNotes notes;
    // Leaving sigma out must not shorten phival, which is still checked up to lag 2.
    EstimationEngine(spec, fit).implied_lagged_matrices(notes.channel);  // no sigma_out
    ASSERT_EQ(fit.phival.max_lag(), 2);
    for (int k = 0; k <= 2; ++k) EXPECT_NEAR(fit.phival(k, 1, 1), c.phi[k], 1e-15) << k;
    EXPECT_EQ(fit.theta1(1, 1, 1), c.theta);
    EXPECT_EQ(spec.psival(1, 1), c.psi);
  }
}

TEST(ImpliedLaggedMatrices, SpecificAutoregressiveParts) {
  ModelSpecification spec = make_test_specification({.mv = 2, .nf = 1, .nlag = 2, .spear = 1});
  // Zero loadings remove the common part, so sigma shows the unique parts alone.
  spec.loadval(1, 1) = 0.0;
  spec.loadval(2, 1) = 0.0;
  spec.rhoval(1) = -0.5;
  spec.xival(1) = 0.2;
  spec.epsval(1) = 0.1;
  spec.rhoval(2) = 0.0;
  spec.xival(2) = 0.3;
  ModelFitState fit;
  LaggedArray sigma;
  LdlNotes notes;
  EstimationEngine(spec, fit).implied_lagged_matrices(notes.channel, &sigma);
  // Lag 0 is xi + eps = 0.2 + 0.1. Later lags lose eps and multiply xi by rho each time: -0.5 *
  // 0.2 = -0.1, then 0.25 * 0.2 = 0.05.
  EXPECT_NEAR(sigma(0, 1, 1), 0.3, 1e-15);
  EXPECT_NEAR(sigma(1, 1, 1), -0.1, 1e-15);
  EXPECT_NEAR(sigma(2, 1, 1), 0.05, 1e-15);
  // With rho = 0 the powers must still give 1 at lag 0 and 0 at lag 1.
  EXPECT_EQ(sigma(0, 2, 2), 0.3);
  EXPECT_EQ(sigma(1, 2, 2), 0.0);
  EXPECT_EQ(sigma(1, 1, 2), 0.0);
}

TEST(ImpliedLaggedMatrices, ShockPivotsClippedOnlyForGeneralPsi) {
  struct Case {
    const char* what;
    int psi_diagonal;
    double psi22;
    const char* note;
  };
  const Case cases[] = {
      {"diagonal psi keeps a negative variance", 1, -0.1, ""},
      {"general psi clips it", 0, 0.0, " PSI (  2 by   2):     1 Zero eigenvalue(s)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSpecification spec = factor_model(2, 1, 0, 1);
    spec.psi_diagonal = c.psi_diagonal;
    spec.dpsival(1) = 0.3;
    spec.dpsival(2) = -0.1;
    // A general 2 by 2 Psi has one element below the diagonal. At zero it makes Psi the same
    // matrix in both cases, so the different outcome comes from psi_diagonal alone.
    if (c.psi_diagonal == 0) spec.kpsival.assign(1, 0.0);
    ModelFitState fit;
    LdlNotes notes(20);
    EstimationEngine(spec, fit).implied_lagged_matrices(notes.channel);
    EXPECT_EQ(spec.psival(1, 1), 0.3);
    EXPECT_EQ(spec.psival(2, 2), c.psi22);
    EXPECT_EQ(spec.psival(1, 2), 0.0);
    // The clipped pivot goes back into dpsival too, so the stored factors and the assembled Psi
    // still agree.
    EXPECT_EQ(spec.dpsival(2), c.psi22);
    EXPECT_EQ(notes.report.str(), c.note);
    EXPECT_EQ(notes.console.str(), c.note);
  }
}

TEST(ImpliedLaggedMatrices, NegativeStatePivotIsClippedWithNote) {
  // One AR weight but no lags, so the state covariance is needed while no recursion over lags is.
  ModelSpecification spec = factor_model(1, 1, 0, 0);
  spec.dthetaval(1) = -0.25;
  ModelFitState fit;
  LdlNotes notes(20);
  LaggedArray sigma;
  EstimationEngine(spec, fit).implied_lagged_matrices(notes.channel, &sigma);
  EXPECT_EQ(spec.dthetaval(1), 0.0);
  EXPECT_EQ(notes.report.str(), " THETA (  1 by   1):     1 Zero eigenvalue(s)\n");
  ASSERT_EQ(sigma.max_lag(), 0);  // L = 0: lag 0 only
  // With theta clipped from -0.25 to 0, the variance is the shock variance alone.
  EXPECT_EQ(sigma(0, 1, 1), spec.dpsival(1));
}

// The orders and sizes of a fixture process: p and q are the numbers of AR and MA lags, m the
// number of factors.
struct ProcessCase {
  int p = 0;
  int q = 0;
  int psi_diagonal = 0;
  int m = 0;
  int nlag = 0;
};

// The order of the numbers under ".sizes" is p, q, psi_diagonal, m, and must match the fixture.
// The number of lags is one entry shared by all processes. at() throws if an entry is too short.
ProcessCase process_case(const ReferenceValues& ref, const std::string& name) {
  const std::vector<double>& sizes = reference(ref, name + ".sizes");
  ProcessCase c;
  c.p = static_cast<int>(sizes.at(0));
  c.q = static_cast<int>(sizes.at(1));
  c.psi_diagonal = static_cast<int>(sizes.at(2));
  c.m = static_cast<int>(sizes.at(3));
  c.nlag = static_cast<int>(reference(ref, "nlag").at(0));
  return c;
}

// The rescaled process of a fixture in the value arrays of a model whose
// manifest variables are the factors.
ModelSpecification standardized_process(const ReferenceValues& ref, const std::string& name) {
  const ProcessCase c = process_case(ref, name);
  ModelSpecification spec = factor_model(c.m, c.p, c.q, c.nlag);
  spec.psi_diagonal = c.psi_diagonal;
  // A process of order zero has no weights to fill, so its entry is not looked up.
  if (c.p > 0) fill_from(spec.Aval, reference(ref, name + ".Astd"));
  if (c.q > 0) fill_from(spec.Bval, reference(ref, name + ".Bstd"));
  spec.dpsival = to_vector(reference(ref, name + ".dpsistd"));
  // A diagonal Psi has no elements below the diagonal, so kpsival is left empty.
  spec.kpsival = c.psi_diagonal == 0 ? to_vector(reference(ref, name + ".lpsistd")) : Vector();
  spec.dthetaval = to_vector(reference(ref, name + ".dthetastd"));
  spec.kthetaval = to_vector(reference(ref, name + ".lthetastd"));
  return spec;
}

ReferenceValues process_references() {
  return read_reference_values(fixture_path("estimation/process_references.txt"));
}

const char* const kProcesses[] = {"var1", "var2", "ma1", "arma11", "arma12"};

// Phi(k) of two-factor VAR(1), VAR(2), MA(1), ARMA(1,1) and ARMA(1,2)
// processes, rescaled to unit variances, against the autocorrelations that
// numpy summed from their moving-average representation
// (tests/fixtures/estimation/make_process_references.py).
TEST(ImpliedLaggedMatrices, FactorCorrelationsAgreeWithMovingAverageSums) {
  const ReferenceValues ref = process_references();
  for (const std::string name : kProcesses) {
    SCOPED_TRACE(name);
    ModelSpecification spec = standardized_process(ref, name);
    ModelFitState fit;
    LaggedArray sigma;
    LdlNotes notes(20);
    EstimationEngine(spec, fit).implied_lagged_matrices(notes.channel, &sigma);
    // Both are held against the same reference because the identity loadings make Sigma(k) equal
    // to Phi(k). The check of sigma covers the last step, from factors to manifest variables.
    expect_near_values(fit.phival, reference(ref, name + ".phi"), 1e-10);
    expect_near_values(sigma, reference(ref, name + ".phi"), 1e-10);
    // Unit variances are a property of the rescaling, so they are held to a tighter bound than the
    // comparison with the fixture.
    for (int i = 1; i <= spec.nf; ++i) EXPECT_NEAR(fit.phival(0, i, i), 1.0, 1e-12);
    // An empty report means that no pivot was clipped, which would have changed the process under
    // comparison.
    EXPECT_EQ(notes.report.str(), "");
  }
}

// The start-value path: the state covariance solved from the unscaled
// process, then the process rescaled, then its implied correlations.
TEST(ImpliedLaggedMatrices, StartValuePathReproducesTheCorrelations) {
  const ReferenceValues ref = process_references();
  for (const std::string name : kProcesses) {
    SCOPED_TRACE(name);
    const ProcessCase c = process_case(ref, name);
    ModelSpecification spec = factor_model(c.m, c.p, c.q, c.nlag);
    spec.psi_diagonal = c.psi_diagonal;
    // These are the unscaled values. No state covariance is read from the fixture, because
    // standardize_process_values has to find it.
    if (c.p > 0) fill_from(spec.Aval, reference(ref, name + ".A"));
    if (c.q > 0) fill_from(spec.Bval, reference(ref, name + ".B"));
    spec.dpsival = to_vector(reference(ref, name + ".dpsi"));
    spec.kpsival = to_vector(reference(ref, name + ".lpsi"));
    LdlNotes notes;
    // Must come before the implied matrices, which take theta from spec. A return value other than
    // 0 ends the test, as there would be no standardized process to compare.
    ASSERT_EQ(standardize_process_values(spec, notes.channel), 0);
    ModelFitState fit;
    EstimationEngine(spec, fit).implied_lagged_matrices(notes.channel);
    // Rescaling the factors does not change their correlations, so the reference is the same as
    // for the values already rescaled in the fixture.
    expect_near_values(fit.phival, reference(ref, name + ".phi"), 1e-10);
  }
}

// Sigma(k) of four manifest variables on the rescaled ARMA(1,1) factors with
// SPEAR = YES, against Lambda Gamma(k) Lambda' plus the unique parts from numpy.
TEST(ImpliedLaggedMatrices, ManifestMatricesWithSpecificParts) {
  const ReferenceValues ref = process_references();
  const ModelSpecification process = standardized_process(ref, "arma11");
  ModelSpecification spec =
      make_test_specification({.mv = 4, .nf = 2, .nar = 1, .nma = 1, .nlag = process.nlag, .spear = 1});
  // Only the process is taken over. The specification is built anew because it has four manifest
  // variables for two factors and needs its own loadings and unique parts.
  spec.Aval = process.Aval;
  spec.Bval = process.Bval;
  spec.dpsival = process.dpsival;
  spec.kpsival = process.kpsival;
  spec.dthetaval = process.dthetaval;
  spec.kthetaval = process.kthetaval;
  fill_from(spec.loadval, reference(ref, "arma11.lambda"));
  spec.epsval = to_vector(reference(ref, "arma11.eps"));
  spec.rhoval = to_vector(reference(ref, "arma11.rho"));
  spec.xival = to_vector(reference(ref, "arma11.xi"));
  ModelFitState fit;
  LaggedArray sigma;
  LdlNotes notes;
  EstimationEngine(spec, fit).implied_lagged_matrices(notes.channel, &sigma);
  // The number of lags is asserted first, so that the comparison below runs over the full range of
  // the reference.
  ASSERT_EQ(sigma.max_lag(), spec.nlag);
  expect_near_values(sigma, reference(ref, "arma11.sigma"), 1e-10);
}

}  // namespace
