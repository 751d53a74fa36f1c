#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/arma_least_squares.h"
#include "model/ldl_covariance.h"
#include "model/process_model.h"
#include "start_references.h"
#include "support/name_lists.h"
#include "support/test_models.h"
#include "util/matrix_algebra.h"

namespace {

ModelSpecification exploratory_model(int mv, int nf, int nar, int nma, int nlag, int printtype) {
  ModelSpecification spec =
      make_test_specification({.mv = mv, .nf = nf, .nar = nar, .nma = nma, .nlag = nlag, .fatype = 1});
  spec.printtype = printtype;
  spec.mnames = numbered_names("V", mv);
  return spec;
}

struct StartRun {
  ModelSpecification spec;
  ModelFitState fit;
  StartValueArrays start;
  IterationControl control = default_iteration_control();
  std::ostringstream report;
  std::ostringstream console;
  int nflag = 99;

  explicit StartRun(ModelSpecification model) : spec(std::move(model)) {}
  void run(const LaggedArray& Sigma, bool polychoric = false) {
    StartServices services{report, console, control, spec.printtype};
    nflag = ProcessModel(spec, fit).start_com(polychoric, Sigma, start, services);
  }
  Matrix psi() const {
    Vector d = start.dpsi_com;
    Matrix S;
    covariance_from_ldl(kLdlPsi, d, start.kpsi_com, S);
    return S;
  }
};

// The start's factors in the order and with the signs of the true ones:
// factor j of the truth is the start's factor with the largest |loading
// cross-product|. Returns the signed permutation P with truth ~ start P.
Matrix align_factors(const Matrix& truth, const Matrix& start) {
  const int nf = truth.cols();
  Matrix P(nf, nf, 0.0);
  for (int j = 1; j <= nf; ++j) {
    int best = 1;
    double best_cross = 0.0;
    for (int k = 1; k <= nf; ++k) {
      double cross = 0.0;
      for (int i = 1; i <= truth.rows(); ++i) cross += truth(i, j) * start(i, k);
      if (std::abs(cross) > std::abs(best_cross)) {
        best = k;
        best_cross = cross;
      }
    }
    P(best, j) = best_cross < 0 ? -1.0 : 1.0;
  }
  return P;
}

// P' X P for the factor-space matrices.
Matrix in_true_order(const Matrix& X, const Matrix& P) { return multiply(multiply(transpose(P), X), P); }

double max_abs(const Matrix& a, const Matrix& b) { return max_abs_difference(a, b); }

void expect_all_finite(const StartValueArrays& s) {
  for (double v : std::vector<double>(s.load_com.data(), s.load_com.data() + s.load_com.size())) {
    EXPECT_TRUE(std::isfinite(v));
  }
  for (const Vector* v : {&s.eps_com, &s.dpsi_com, &s.kpsi_com, &s.dtheta_com, &s.ktheta_com}) {
    for (double x : *v) EXPECT_TRUE(std::isfinite(x));
  }
  for (const Matrix3* W : {&s.A_com, &s.B_com}) {
    for (int i = 0; i < W->size(); ++i) EXPECT_TRUE(std::isfinite(W->data()[i]));
  }
}

// Exact lagged correlations of a known model with 6 variables and 2
// factors (tests/fixtures/model/make_start_references.R): the start must land
// on the true parameters up to the tolerance of the factor analysis.
TEST(StartCom, Var1ModelStartsAtItsTrueParameters) {
  StartRun run(exploratory_model(6, 2, 1, 0, 3, 2));
  const LaggedArray Sigma = reference_lagged("var1_sigma", 3, 6, 6);
  run.run(Sigma);
  EXPECT_EQ(run.nflag, 0);
  EXPECT_EQ(run.report.str(), "");
  const Matrix Lambda = reference_matrix("dfm_loadings", 6, 2);
  const Matrix P = align_factors(Lambda, run.start.load_com);
  const double loading_distance = max_abs(multiply(run.start.load_com, P), Lambda);
  const double A_distance = max_abs(in_true_order(lag_block(run.start.A_com, 1), P), reference_matrix("var1_A", 2, 2));
  const double psi_distance = max_abs(in_true_order(run.psi(), P), reference_matrix("var1_Psi", 2, 2));
  EXPECT_LT(loading_distance, 1e-3);
  EXPECT_LT(A_distance, 1e-3);
  EXPECT_LT(psi_distance, 1e-3);
  for (int i = 1; i <= 6; ++i) {
    double communality = 0.0;
    for (int j = 1; j <= 2; ++j) communality += Lambda(i, j) * Lambda(i, j);
    // Lambda Phi0 Lambda' with the true factor correlation 0.3 for variable 3.
    if (i == 3) communality += 2 * 0.3 * Lambda(3, 1) * Lambda(3, 2);
    EXPECT_NEAR(run.start.eps_com(i), 1.0 - communality, 1e-3) << i;
  }
  // Two-stage exploratory fit: the loadings are fixed at the rotated start.
  EXPECT_EQ(run.spec.loadfix, IntMatrix(6, 2, 0));
  EXPECT_EQ(run.spec.loadval, run.start.load_com);
  EXPECT_EQ(run.fit.npar(), 4 + 3 + 6 + 3);
  EXPECT_EQ(run.fit.paraname.size(), run.fit.npar());
}

TEST(StartCom, Arma11ModelStartsAtItsTrueParameters) {
  StartRun run(exploratory_model(6, 2, 1, 1, 3, 2));
  run.run(reference_lagged("arma_sigma", 3, 6, 6));
  EXPECT_EQ(run.nflag, 0);
  const Matrix Lambda = reference_matrix("dfm_loadings", 6, 2);
  const Matrix P = align_factors(Lambda, run.start.load_com);
  const double loading_distance = max_abs(multiply(run.start.load_com, P), Lambda);
  const double A_distance = max_abs(in_true_order(lag_block(run.start.A_com, 1), P), reference_matrix("arma_A", 2, 2));
  const double B_distance = max_abs(in_true_order(lag_block(run.start.B_com, 1), P), reference_matrix("arma_B", 2, 2));
  const double psi_distance = max_abs(in_true_order(run.psi(), P), reference_matrix("arma_Psi", 2, 2));
  EXPECT_LT(loading_distance, 1e-3);
  EXPECT_LT(A_distance, 1e-3);
  EXPECT_LT(B_distance, 1e-2);
  EXPECT_LT(psi_distance, 1e-2);
  EXPECT_EQ(run.control.ma_start_status, 0);
  EXPECT_FALSE(run.start.doubtful_ma_weights);
}

// One factor whose lag-2 correlation exceeds its lag-1 one: the extended
// Yule-Walker weight 0.29 / 0.26 is clamped to 0.99, which leaves the MA part
// the autocovariances 1.4653 and -0.7623, a lag-1 ratio beyond -1/2 that no
// invertible MA(1) reproduces; the moment fit ends unconverged near B = -1.
TEST(StartCom, AnMaPartWithoutAnInvertibleSolutionMakesTheStartDoubtful) {
  StartRun run(exploratory_model(4, 1, 1, 1, 3, 2));
  LaggedArray Sigma(3, 4, 4, 0.0);
  const double l[4] = {0.8, 0.7, 0.7, 0.6};
  const double phi[4] = {1.0, 0.26, 0.29, 0.25};
  for (int k = 0; k <= 3; ++k) {
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 4; ++j) Sigma(k, i, j) = k == 0 && i == j ? 1.0 : phi[k] * l[i - 1] * l[j - 1];
    }
  }
  run.run(Sigma);
  EXPECT_EQ(run.nflag, 0);
  EXPECT_TRUE(run.start.doubtful_ma_weights);
  EXPECT_EQ(run.control.ma_start_status, kMaStartDoubtful);
  // The standardisation of one factor leaves its weights as they are.
  EXPECT_NEAR(run.start.A_com(1, 1, 1), 0.99, 1e-12);
  EXPECT_NEAR(run.start.B_com(1, 1, 1), -1.0, 0.02);
}

// The second start of an unconverged fit: each weight set halved, and
// brought to a largest modulus of 1/2 where it lay beyond 1; Psi and Theta
// then satisfy the unit variances and the stationarity equation of the new
// weights.
TEST(ShrinkProcessStart, HalvesTheWeightsIntoTheUnitCircleAndStandardises) {
  std::ostringstream report, console;
  const LdlNoteChannel notes{2, console, report};
  {
    SCOPED_TRACE("one factor, AR 0.99 and MA -1.0076: the AR weight halved, the MA weight set to -1/2");
    ModelSpecification spec = exploratory_model(4, 1, 1, 1, 3, 2);
    ModelFitState fit;
    StartValueArrays start;
    start.A_com.assign(1, 1, 1, 0.99);
    start.B_com.assign(1, 1, 1, -1.0076);
    start.dpsi_com.assign(1, 0.7464);
    start.dtheta_com.assign(1, 0.0153);
    ProcessModel(spec, fit).shrink_process_start(start, notes);
    const double a = 0.495, b = -0.5;
    const double psi = (1 - a * a) / (1 - a * a + (a + b) * (a + b));
    EXPECT_NEAR(start.A_com(1, 1, 1), a, 1e-12);
    EXPECT_NEAR(start.B_com(1, 1, 1), b, 1e-12);
    EXPECT_NEAR(start.dpsi_com(1), psi, 1e-12);
    EXPECT_NEAR(start.dtheta_com(1), 1.0 - psi, 1e-12);
  }
  {
    SCOPED_TRACE("two factors, VAR(1) with eigenvalues 1.2 and 0.5: scaled by 0.5 / 1.2");
    ModelSpecification spec = exploratory_model(6, 2, 1, 0, 3, 2);
    ModelFitState fit;
    StartValueArrays start;
    start.A_com.assign(1, 2, 2, 0.0);
    start.A_com(1, 1, 1) = 1.2;
    start.A_com(1, 1, 2) = 0.3;
    start.A_com(1, 2, 2) = 0.5;
    start.dpsi_com.assign(2, 1.0);
    start.kpsi_com.assign(1, 0.2);
    start.dtheta_com.assign(2, 0.5);
    start.ktheta_com.assign(1, 0.0);
    ProcessModel(spec, fit).shrink_process_start(start, notes);
    // The rescaling S^-1 A S keeps the eigenvalues, 0.5 and 0.5 * 0.5 / 1.2.
    const Matrix A = lag_block(start.A_com, 1);
    const double trace = A(1, 1) + A(2, 2);
    const double det = A(1, 1) * A(2, 2) - A(1, 2) * A(2, 1);
    const double root = std::sqrt(trace * trace - 4 * det);
    EXPECT_NEAR((trace + root) / 2, 0.5, 1e-12);
    EXPECT_NEAR((trace - root) / 2, 0.25 / 1.2, 1e-12);
    Vector dpsi = start.dpsi_com, dtheta = start.dtheta_com;
    Matrix Psi, Theta;
    covariance_from_ldl(kLdlPsi, dpsi, start.kpsi_com, Psi);
    covariance_from_ldl(kLdlTheta, dtheta, start.ktheta_com, Theta);
    // Theta = A Theta A' + A Psi A' (G = A without MA weights), unit variances.
    Matrix implied = multiply_transposed(multiply(A, Theta), A);
    add_in_place(implied, multiply_transposed(multiply(A, Psi), A));
    EXPECT_LT(max_abs(implied, Theta), 1e-10);
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(Theta(i, i) + Psi(i, i), 1.0, 1e-10);
  }
}

TEST(StartCom, Print20TracesEveryStep) {
  StartRun run(exploratory_model(6, 2, 1, 1, 3, 20));
  run.run(reference_lagged("arma_sigma", 3, 6, 6));
  const std::string report = run.report.str();
  for (const char* text : {" Factor correlation matrix after the second rotation in start_com\n",
                           " autoregressive  1\n", " phi_star 0\n", " phi_star 1\n", " moving average 1\n",
                           " psi\n", "Theta11 calculated from the complicated formula\n",
                           "   Iteration Stephalving  Steplength         SSR\n"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text;
  }
  // Each traced matrix row holds nf values in E15.5.
  const std::size_t at = report.find(" psi\n");
  ASSERT_NE(at, std::string::npos);
  const std::string row = report.substr(at + 5, report.find('\n', at + 5) - at - 5);
  EXPECT_EQ(row.size(), 30u) << row;
}

TEST(StartCom, AsManyFactorsAsVariablesStartsFromTheIdentity) {
  StartRun run(exploratory_model(2, 2, 1, 0, 1, 2));
  LaggedArray Sigma(1, 2, 2, 0.0);
  Sigma(0, 1, 1) = Sigma(0, 2, 2) = 1.0;
  Sigma(0, 1, 2) = Sigma(0, 2, 1) = 0.4;
  Sigma(1, 1, 1) = 0.5;
  Sigma(1, 2, 2) = 0.3;
  Sigma(1, 1, 2) = 0.2;
  Sigma(1, 2, 1) = 0.1;
  run.run(Sigma);
  EXPECT_EQ(run.nflag, 0);
  EXPECT_EQ(run.start.eps_com, Vector(2, 0.0));
  // Identity loadings: the factors are the variables, so A = R(1) R(0)^-1
  // and Psi = R(0) - A R(1)'.
  const Matrix R0 = lag_block(Sigma, 0);
  const Matrix R1 = lag_block(Sigma, 1);
  const Matrix P = align_factors(identity_matrix(2), run.start.load_com);
  Matrix R0inv(2, 2, 0.0);
  const double det = 1.0 - 0.4 * 0.4;
  R0inv(1, 1) = R0inv(2, 2) = 1.0 / det;
  R0inv(1, 2) = R0inv(2, 1) = -0.4 / det;
  const Matrix A = multiply(R1, R0inv);
  EXPECT_LT(max_abs(in_true_order(lag_block(run.start.A_com, 1), P), A), 1e-10);
  Matrix psi = R0;
  subtract_in_place(psi, multiply_transposed(A, R1));
  EXPECT_LT(max_abs(in_true_order(run.psi(), P), psi), 1e-10);
}

TEST(StartCom, OneFactorFixesTheUnrotatedLoadings) {
  StartRun run(exploratory_model(4, 1, 1, 0, 1, 2));
  LaggedArray Sigma(1, 4, 4, 0.0);
  const double l[4] = {0.8, 0.7, 0.6, 0.5};
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 4; ++j) {
      Sigma(0, i, j) = i == j ? 1.0 : l[i - 1] * l[j - 1];
      Sigma(1, i, j) = 0.6 * l[i - 1] * l[j - 1];
    }
  }
  run.run(Sigma);
  EXPECT_EQ(run.nflag, 0);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(std::abs(run.start.load_com(i, 1)), l[i - 1], 1e-3) << i;
  EXPECT_NEAR(run.start.A_com(1, 1, 1), 0.6, 1e-3);
  EXPECT_NEAR(run.psi()(1, 1), 1.0 - 0.36, 1e-3);
  EXPECT_EQ(run.spec.loadfix, IntMatrix(4, 1, 0));
  EXPECT_EQ(run.spec.loadval, run.start.load_com);
}

TEST(StartCom, FailuresLeaveDefinedStartsAndNumberedParameters) {
  struct Case {
    const char* what;
    int nar, nma;
    double bad_cell;  // replaces Sigma(0)(1, 2): NaN stops the factor analysis
    const char* note;
  };
  const double nan = std::nan("");
  for (const Case& c : {Case{"factor analysis fails, AR", 1, 0, nan, "did not converge"},
                        Case{"factor analysis fails, ARMA", 1, 1, nan, "did not converge"}}) {
    SCOPED_TRACE(c.what);
    StartRun run(exploratory_model(6, 2, c.nar, c.nma, 3, 2));
    LaggedArray Sigma = reference_lagged("var1_sigma", 3, 6, 6);
    Sigma(0, 1, 2) = Sigma(0, 2, 1) = c.bad_cell;
    run.run(Sigma);
    EXPECT_EQ(run.nflag, -1);
    EXPECT_NE(run.report.str().find(c.note), std::string::npos) << run.report.str();
    expect_all_finite(run.start);
    EXPECT_EQ(run.start.A_com, Matrix3(c.nar, 2, 2, 0.0));
    EXPECT_EQ(run.start.B_com, Matrix3(c.nma, 2, 2, 0.0));
    EXPECT_EQ(run.spec.loadfix, IntMatrix(6, 2, 0));  // two-stage: the loadings as the analysis left them
    EXPECT_EQ(run.spec.loadval, run.start.load_com);
    EXPECT_GT(run.fit.npar(), 0);
    EXPECT_EQ(run.fit.paraname.size(), run.fit.npar());
    // White noise with unit variances.
    const Matrix psi = run.psi();
    EXPECT_NEAR(psi(1, 1), 1.0, 1e-5);
    EXPECT_NEAR(psi(2, 2), 1.0, 1e-5);
  }
}

}  // namespace
