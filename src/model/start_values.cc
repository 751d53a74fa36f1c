// Starting values of one fit (ProcessModel::start_com).
#include <algorithm>
#include <cassert>
#include <ostream>
#include <string>
#include <vector>

#include "model/arma_least_squares.h"
#include "model/companion_modulus.h"
#include "model/factor_standardization.h"
#include "model/ldl_covariance.h"
#include "model/model_free_correlations.h"
#include "model/process_autocovariances.h"
#include "model/process_model.h"
#include "model/start_loadings.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_helpers.h"
#include "util/report_headings.h"

namespace {

inline constexpr int kEfaNotConverged = -1;
inline constexpr double kSecondStartShrink = 0.5;  // largest modulus of the second start's weights

// One line per row, nf values in E15.5.
void trace_rows(std::ostream& report, const Matrix& x) {
  // Three columns give the format (3E15.5), so a whole row is written by one call.
  const std::string format = "(" + std::to_string(x.cols()) + "E15.5)";
  for (int i = 1; i <= x.rows(); ++i) {
    std::vector<FormatItem> row;
    for (int j = 1; j <= x.cols(); ++j) row.emplace_back(x(i, j));
    write_formatted(report, format, row);
  }
}

void trace_weights(std::ostream& report, const std::string& heading, const Matrix3& W) {
  for (int i = 1; i <= W.dim1(); ++i) {
    write_free(report, {heading, i});
    trace_rows(report, lag_block(W, i));
  }
}

void trace_phi_star(std::ostream& report, const LaggedArray& phi_value) {
  for (int k = 0; k <= phi_value.max_lag(); ++k) {
    write_free(report, {std::string("phi_star"), k});
    trace_rows(report, lag_block(phi_value, k));
  }
}

// W := W / 2, divided further by rho where the largest companion modulus rho
// of W exceeds 1, so that the largest modulus is at most 1/2.
void shrink_inside_unit_circle(Matrix3& W) {
  // With order 0 there are no weights to scale and no companion matrix to examine.
  if (W.dim1() == 0) return;
  double rho = 0.0;
  const int status = companion_max_modulus(W, rho);
  (void)status;  // the modulus itself decides
  const double factor = rho > 1.0 ? kSecondStartShrink / rho : kSecondStartShrink;
  double* w = W.data();
  for (int i = 0; i < W.size(); ++i) w[i] *= factor;
}

}  // namespace

// Builds the starts in a fixed sequence: loadings, unique variances, parameter numbering, then the
// factor process. The return value is the status of the factor analysis, which stays 0 when nf ==
// mv because no analysis is run.
int ProcessModel::start_com(bool polychoric, const LaggedArray& Sigma, StartValueArrays& start,
                            StartServices& services) {
  const int mv = spec.mv;
  const int nf = spec.nf;
  const int r = std::max(spec.nar, spec.nma);
  assert(spec.nar + spec.nma > 0 && nf <= mv && Sigma.rows() == mv && Sigma.max_lag() >= spec.nar + spec.nma);
  std::ostream& report = services.report;
  const bool trace = spec.printtype == kPrintLevelTrace;
  // All arrays are sized before any branch, so the early return below also leaves them complete.
  // With nf = 2, nar = 1 and nma = 2, r is 2: dpsi_com has 2 elements, kpsi_com 1, dtheta_com 4
  // and ktheta_com 4 * 3 / 2 = 6.
  start.load_com.assign(mv, nf, 0.0);
  start.eps_com.assign(mv, 0.0);
  start.dpsi_com.assign(nf, 0.0);
  start.kpsi_com.assign(nf * (nf - 1) / 2, 0.0);
  start.dtheta_com.assign(r * nf, 0.0);
  start.ktheta_com.assign(r * nf * (r * nf - 1) / 2, 0.0);
  start.A_com.assign(spec.nar, nf, nf, 0.0);
  start.B_com.assign(spec.nma, nf, nf, 0.0);
  // The flag is cleared here because start_process sets it only when there are MA weights to fit.
  start.doubtful_ma_weights = false;

  const Matrix sigma_zero = lag_block(Sigma, 0);
  Matrix loading(mv, nf, 0.0);
  int nflag = 0;
  if (nf < mv) {
    nflag = smc_efa_start(spec.printtype, spec.mnames, sigma_zero, nf, mv, services.control.RTOL, loading, report,
                          services.console);
  } else {
    loading = identity_matrix(nf);
  }
  for (int i = 1; i <= mv; ++i) {
    double communality = 0.0;
    for (int j = 1; j <= nf; ++j) communality += loading(i, j) * loading(i, j);
    // The sum of squares is the communality only while the factors are uncorrelated, so it is
    // formed before loading is handed to number_free_parameters. Loadings 0.6 and 0.3 leave 1 -
    // 0.45 = 0.55; loadings 0.9 and 0.5 sum to 1.06, and the variance is held at 0.
    start.eps_com(i) = std::max(0.0, 1.0 - communality);
  }

  // Only the status -1 takes this way out. A boundary estimate, status 1, continues with the
  // normal start.
  if (nflag == kEfaNotConverged) {
    // The fit still needs numbered parameters and defined starts: the
    // loadings as the analysis left them, the process as white noise.
    report << "Note: The factor analysis of the lag-0 correlations did not converge; the factor process starts "
              "as white noise.\n";
    // Unrotated loadings: a two-stage fit holds them fixed, as for one factor.
    number_free_parameters(report, services.console, nullptr, nullptr, &loading);
    print_parameter_list(report);
    start.load_com = loading;
    // A_com and B_com are still zero from their sizing, so an identity psi makes the process white
    // noise with unit variances.
    Matrix psi = identity_matrix(nf);
    finish_process(psi, start, services);
    return nflag;
  }

  // A single factor keeps this 1 x 1 identity as its correlation matrix.
  Matrix fac_mat = identity_matrix(nf);
  if (nf < 2) {
    number_free_parameters(report, services.console, nullptr, nullptr, &loading);
  } else {
    IntMatrix temp2d;
    start_loadings_cfvarimax(mv, nf, spec.printtype, loading, temp2d, report, services.console);
    number_free_parameters(report, services.console, &temp2d, &loading, nullptr, &fac_mat);
    // Loadings were set to the identity for nf == mv, which makes the factors the variables
    // themselves; their correlations are then the lag-0 block of Sigma.
    if (nf == mv) fac_mat = sigma_zero;
  }
  print_parameter_list(report);
  if (trace) {
    empty_lines(report, 2);
    report << " Factor correlation matrix after the second rotation in start_com\n";
    trace_rows(report, fac_mat);
    empty_lines(report, 3);
  }
  // start_process reads the loadings from start.load_com and not from an argument, so they must be
  // stored before the call.
  start.load_com = loading;
  start_process(polychoric, Sigma, fac_mat, start, services);
  return nflag;
}

// Derives AR weights, MA weights and psi from the model-free lagged factor correlations. Pure AR
// models take A_com and psi directly from model_free_phi. As soon as there is an MA part, that
// call supplies phi_value instead of psi, and fit_arma_weights_ls turns it into B_com and psi.
void ProcessModel::start_process(bool polychoric, const LaggedArray& Sigma, const Matrix& fac_mat,
                                 StartValueArrays& start, StartServices& services) {
  const int nf = spec.nf;
  const int q = spec.nma;
  std::ostream& report = services.report;
  const bool trace = spec.printtype == kPrintLevelTrace;
  LaggedArray phi_value(q, nf, nf, 0.0);
  Matrix psi(nf, nf, 0.0);
  ModelFreeOutputs out;
  if (spec.nar > 0) out.A_com = &start.A_com;
  if (q > 0) out.phi_value = &phi_value;
  if (q == 0) out.psival = &psi;
  const int status = model_free_phi(nf, spec.mv, Sigma.max_lag() + 1, spec.nar, q, polychoric, start.load_com,
                                    fac_mat, Sigma, out, report, services.console);
  if (status != kModelFreeOk) {
    // Without lagged factor correlations the process starts as white noise
    // with the start factor correlations.
    report << "Note: The start loadings are rank-deficient; the model-free lagged factor correlations cannot be "
              "formed and the AR weights start at zero.\n";
    // All possible results are reset, since either path may follow. With q == 0 psi goes straight
    // to finish_process; with q > 0 the MA fit reads phi_value, in which only lag 0 is now
    // nonzero, as for white noise.
    start.A_com.fill(0.0);
    psi = fac_mat;
    phi_value.fill(0.0);
    set_lag_block(phi_value, 0, fac_mat);
  }
  if (trace && spec.nar > 0) trace_weights(report, "autoregressive ", start.A_com);
  if (q > 0) {
    if (trace) trace_phi_star(report, phi_value);
    const int fit_status = fit_arma_weights_ls(nf, q, phi_value, start.B_com, psi, services.control,
                                               services.first_printtype, report);
    start.doubtful_ma_weights = fit_status != kMaFitConverged;  // the run's record is ma_start_status
    if (trace) trace_weights(report, "moving average", start.B_com);
  }
  if (trace) {
    write_free(report, {std::string("psi")});
    trace_rows(report, psi);
  }
  finish_process(psi, start, services);
}

// Converts psi to its LDL' parameters, derives Theta from them and the weights, and then
// standardizes the factor process. The order matters: process_autocovariances takes dpsi_com and
// kpsi_com as make_positive_definite left them, and the standardization needs Theta as well.
void ProcessModel::finish_process(Matrix& psi, StartValueArrays& start, StartServices& services) {
  const int nf = spec.nf;
  const LdlNoteChannel notes{services.first_printtype, services.console, services.report};
  Vector temp1d(packed_size(nf), 0.0);
  pack_symmetric_to_vech(psi, nf, temp1d);
  make_positive_definite(nf, temp1d, start.dpsi_com, start.kpsi_com, kLdlPsi, &notes);
  const int status = process_autocovariances(nf, spec.nar, spec.nma, spec.psi_diagonal, start.dpsi_com,
                                             start.kpsi_com, start.dtheta_com, start.ktheta_com, start.A_com,
                                             start.B_com, notes);
  (void)status;  // a unit root has its note; Theta is then the repaired zero matrix
  standardize_factor_process(nf, spec.nar, spec.nma, spec.psi_diagonal, start.dpsi_com, start.kpsi_com,
                             start.dtheta_com, start.ktheta_com, start.A_com, start.B_com, notes);
  if (spec.printtype != kPrintLevelTrace) return;
  // The copy keeps the start value of dtheta_com out of reach of the rebuild, which serves the
  // trace alone.
  Vector d = start.dtheta_com;
  Matrix thetaval;
  covariance_from_ldl(kLdlTheta, d, start.ktheta_com, thetaval);
  services.report << "Theta11 calculated from the complicated formula\n";
  Matrix theta11(nf, nf, 0.0);
  // Theta has r * nf rows, and the trace shows its leading nf x nf block: with nf = 2 and r = 2,
  // the upper left 2 x 2 part of a 4 x 4 matrix.
  for (int j = 1; j <= nf; ++j) {
    for (int i = 1; i <= nf; ++i) theta11(i, j) = thetaval(i, j);
  }
  trace_rows(services.report, theta11);
  empty_lines(services.report, 3);
}

// Makes a second start from an existing one by scaling down its AR and MA weights. Theta depends
// on these weights, so it is computed again from the unchanged Psi parameters, and the whole
// process is then standardized anew. The loadings and unique variances are not touched.
void ProcessModel::shrink_process_start(StartValueArrays& start, const LdlNoteChannel& notes) {
  shrink_inside_unit_circle(start.A_com);
  shrink_inside_unit_circle(start.B_com);
  const int status = process_autocovariances(spec.nf, spec.nar, spec.nma, spec.psi_diagonal, start.dpsi_com,
                                             start.kpsi_com, start.dtheta_com, start.ktheta_com, start.A_com,
                                             start.B_com, notes);
  (void)status;  // weights inside the unit circle have no unit root
  standardize_factor_process(spec.nf, spec.nar, spec.nma, spec.psi_diagonal, start.dpsi_com, start.kpsi_com,
                             start.dtheta_com, start.ktheta_com, start.A_com, start.B_com, notes);
}
