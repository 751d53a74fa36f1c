// Starting values of a fit: the next fitted-model record or start_com, their
// adjustments, their copy into the value arrays and para, and the first
// evaluation of the model at them.
#include <cassert>
#include <ostream>
#include <string>

#include "analysis/fitted_model_record.h"
#include "analysis/lagged_data.h"
#include "analysis/model_analysis.h"
#include "analysis/solution_printout.h"
#include "analysis/weighted_ssr.h"
#include "model/ldl_covariance.h"
#include "run/side_files.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

namespace {

// Every element coded 1000 + k takes its starting value in the value array
// and in para(k); the last member of an equality group visited sets para.
template <typename Codes, typename Values>
void pack_pattern(const Codes& fix, Values& val, const Values& start, Vector& para) {
  assert(fix.size() == val.size() && start.size() == val.size());
  for (int e = 0; e < fix.size(); ++e) {
    const int code = fix.data()[e];
    if (code == 0) continue;
    val.data()[e] = start.data()[e];
    para(code - kFirstCode) = start.data()[e];
  }
}

// Weight matrices lag by lag, each column by column, so that an equality
// group across lags ends with the member of the highest lag.
void pack_weights(const IntMatrix3& fix, Matrix3& val, const Matrix3& start, Vector& para) {
  for (int l = 1; l <= fix.dim1(); ++l)
    for (int j = 1; j <= fix.dim3(); ++j)
      for (int i = 1; i <= fix.dim2(); ++i) {
        const int code = fix(l, i, j);
        if (code == 0) continue;
        val(l, i, j) = start(l, i, j);
        para(code - kFirstCode) = start(l, i, j);
      }
}

}  // namespace

void ModelAnalysis::find_starting_values() {
  assert(spec.nar + spec.nma > 0);  // refused when the specification is settled
  start.doubtful_ma_weights = false;  // only start_com fits MA weights
  if (spec.inbina == 1) read_starting_record();
  else compute_starting_values();
  adjust_starting_values();
  numbered_para = fit.para;
}

void ModelAnalysis::read_starting_record() {
  std::ostream& report = run.report_unit();
  // The specific factors' rho and xi of the record are not starting values:
  // a fit starts them from the values the numbering takes.
  FittedModelRecord record =
      read_fitted_model_record(record_unit(run, kStartValuesUnit), fitted_model_sizes(), run.console());
  start.load_com = record.load;
  spec.psival = record.psi;
  start.A_com = record.A;
  start.B_com = record.B;
  fit.phival = record.phi;
  start.dpsi_com = record.dpsi;
  start.kpsi_com = record.kpsi;
  start.dtheta_com = record.dtheta;
  start.ktheta_com = record.ktheta;
  start.eps_com = record.eps;
  fit.loadfix_fake = record.loadfix_fake;
  // Only an exploratory fit holds its loadings at the values read; a
  // confirmatory fit keeps the loading coding of its own pattern.
  if (spec.load_free == 0) {
    if (spec.fatype != kConfirmatory) spec.loadfix.fill(0);
  } else {
    spec.loadfix = fit.loadfix_fake;
  }
  process.number_free_parameters(report, run.console());
  process.print_parameter_list(report);
  spec.loadval = start.load_com;
}

void ModelAnalysis::compute_starting_values() {
  std::ostream& report = run.report_unit();
  StartServices services{report, run.console(), run.iteration, run.model1.printtype};
  const int start_flag = process.start_com(spec.dtype == kPolychoricData, Sigma, start, services);
  NFLAG[kNflagStart] = start_flag;
  if (start_flag != 0) {
    empty_lines(report, 2);
    report << "Note: The factor analysis of the manifest variable correlation matrix had a boundary estimate.\n";
    empty_lines(report, 2);
  }
  if (spec.printtype == kPrintLevelTrace) {
    empty_lines(report, 2);
    report << "NFLAG for starting values of factor loadings is " << format_I(start_flag, 8) << '\n';
    empty_lines(report, 2);
  }
}

void ModelAnalysis::adjust_starting_values() {
  std::ostream& report = run.report_unit();
  if (spec.spear == kSpearYes) {
    for (int i = 1; i <= spec.mv; ++i) {
      start.eps_com(i) -= spec.xival(i);
      if (start.eps_com(i) < 0.0) start.eps_com(i) = 0.0;
    }
  }
  if (spec.printtype == kPrintLevelTrace) {
    write_free(report, {std::string("starting values for measurement errors")});
    std::vector<FormatItem> values;
    for (int i = 1; i <= spec.mv; ++i) values.emplace_back(start.eps_com(i));
    write_formatted(report, "(4F10.4)", values);
  }
  if (spec.fatype == kConfirmatory) {
    for (int j = 1; j <= spec.nf; ++j)
      for (int i = 1; i <= spec.mv; ++i)
        if (spec.loadfix(i, j) == 0) start.load_com(i, j) = spec.loadval(i, j);
  }
  covariance_from_ldl(kLdlPsi, start.dpsi_com, start.kpsi_com, spec.psival);
  if (prints_detailed_sections(spec.printtype)) {
    print_dash_line(report);
    print_boxed_heading(report, "Starting values of parameters");
    empty_lines(report, 3);
    const SolutionToPrint solution{start.load_com, spec.psival, spec.nar > 0 ? &start.A_com : nullptr,
                                   spec.nma > 0 ? &start.B_com : nullptr};
    const SolutionConditions found = ::print_solution(report, spec, L, run.iteration.ma_start_status, solution,
                                                      kPrintStartingValues, 0, BootTheta11);
    note_printout_tests(found.not_stationary != 0, found.not_identified != 0);
    print_dash_line(report);
  }
}

void ModelAnalysis::pack_starting_values() {
  Vector& para = fit.para;
  pack_pattern(spec.epsfix, spec.epsval, start.eps_com, para);
  pack_pattern(spec.loadfix, spec.loadval, start.load_com, para);
  if (spec.nar > 0) pack_weights(spec.Afix, spec.Aval, start.A_com, para);
  if (spec.nma > 0) pack_weights(spec.Bfix, spec.Bval, start.B_com, para);
  pack_pattern(spec.dpsifix, spec.dpsival, start.dpsi_com, para);
  if (spec.psi_diagonal == 0) pack_pattern(spec.kpsifix, spec.kpsival, start.kpsi_com, para);
  pack_pattern(spec.dthetafix, spec.dthetaval, start.dtheta_com, para);
  pack_pattern(spec.kthetafix, spec.kthetaval, start.ktheta_com, para);
}

LdlNoteChannel ModelAnalysis::note_channel() {
  return LdlNoteChannel{run.model1.printtype, run.console(), run.report_unit()};
}

void ModelAnalysis::compute_weighted_ssr() {
  fit_value = weighted_sum_of_squared_residuals(Tsigma, rep_sigma, weight, spec.printtype, run.report_unit(), Sigma,
                                                resid_sigma);
}

void ModelAnalysis::evaluate_at_starting_values() {
  pack_starting_values();
  evaluate_at_current_point();
}

void ModelAnalysis::evaluate_at_current_point() {
  std::ostream& report = run.report_unit();
  const LdlNoteChannel notes = note_channel();
  gauss_newton.evaluate_start_constraints(notes, report);
  rep_sigma.assign(L, spec.mv, spec.mv, 0.0);
  resid_sigma.assign(L, spec.mv, spec.mv, 0.0);
  engine.implied_lagged_matrices(notes, &rep_sigma);
  if (spec.printtype == kPrintLevelTrace) {
    print_dash_line(report);
    print_boxed_heading(report, "Common factor autocorrelation matrices: Starting values");
    for (int l = 0; l <= L; ++l) {
      write_free(report, {std::string("lag "), l});
      print_matrix_auto_format_rect(lag_block(fit.phival, l), spec.nf, spec.nf, spec.NDECIMAL, spec.fnames,
                                    spec.fnames, report);
      empty_lines(report, 3);
    }
  }
  weight.assign(L + 1, 0.0);
  for (int l = 1; l <= L + 1; ++l) weight(l) = spec.LagWeight(l);
  compute_weighted_ssr();
}
