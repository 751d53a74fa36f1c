#pragma once
// The model-bound routines of the process model: one instance per model,
// working on that model's ModelSpecification and ModelFitState only.
#include <array>
#include <iosfwd>

#include "model/ldl_covariance.h"
#include "model/start_values.h"
#include "run/model_fit_state.h"
#include "run/model_specification.h"
#include "util/matrix.h"

// Start value of a free element coded 2 (loadings, AR and MA weights, unique
// parts alike).
inline constexpr double kDefaultStartValue = 0.5;

class ProcessModel {
 public:
  ProcessModel(ModelSpecification& model, ModelFitState& state) : spec(model), fit(state) {}

  // Numbers the free parameters of the model: every free pattern element gets
  // the fix code 1000 + k of its parameter k (members of an equality group
  // share the number of the first member in walk order and take its value), a
  // code-2 element first takes kDefaultStartValue, and para is rebuilt from
  // the values (para(k) = val of every element coded 1000 + k). Walk order:
  // loadings column by column; AR, then MA weights lag by lag, each matrix row
  // by row; dpsi; kpsi (psi_diagonal = 0); rho and xi (SPEAR = YES); eps;
  // dtheta; ktheta. The LDL' parts are always free.
  // Before the walk, an exploratory model (TYPE = 1, INBINA != 1) frees every
  // loading; the optional arguments then shape its loadings:
  //   marker_pairs (nf, 2): row k = (variable, factor); the variable loads on
  //     that factor only (TYPE = 1);
  //   start_loadings (mv, nf), in and out, with factor_correlations (nf, nf),
  //     out: the loadings are rotated towards zeros at the fixed positions and
  //     handed back rotated with their factor correlations; for TYPE = 1 they
  //     become the loading values, and with LOADFREE = 0 every loading is fixed
  //     after loadfix_fake saves the codes. A failed rotation hands back the
  //     loadings unrotated with identity correlations;
  //   fixed_loadings (mv, nf): the loadings of an exploratory one-factor start,
  //     fixed when LOADFREE = 0.
  // The report takes the rotation's trace, the console its failure line.
  void number_free_parameters(std::ostream& report, std::ostream& console, const IntMatrix* marker_pairs = nullptr,
                              Matrix* start_loadings = nullptr, const Matrix* fixed_loadings = nullptr,
                              Matrix* factor_correlations = nullptr);

  // Builds paraname, one label per parameter (for a group, the label of its
  // last member in label order), after number_free_parameters in this fit.
  // At PRINT = 20 it also writes the coded patterns, the labels and the
  // targets to the report.
  void print_parameter_list(std::ostream& report);

  // Complete starting values of a fit from the lagged correlations Sigma
  // (lags 0..nlag, mv x mv) of one data set; nar + nma > 0, nf <= mv.
  // Loadings: the exploratory factor analysis of Sigma(0) (the identity when
  // nf = mv), given marker variables and rotated towards the pattern's zeros
  // (number_free_parameters; print_parameter_list follows); unique variances
  // 1 - communality, not below 0. Process: the model-free lagged factor
  // correlations give the AR weights, Psi and the MA part's autocovariances,
  // to which the MA weights and Psi are fitted; Theta follows from the
  // process, and the process is rescaled to unit factor variances (the
  // loadings are not). polychoric selects the repair of an indefinite
  // model-free result. Returns the status of the factor analysis (0, 1 with
  // a boundary estimate, -1 not converged; 0 when nf = mv).
  // On -1, and when the start loadings leave the model-free step nothing to
  // work with, the process starts as white noise: zero weights, Psi = the
  // start factor correlations, a note in the report; every array is defined
  // and the parameters are numbered on every path.
  // At PRINT = 20 the steps are traced in the report.
  [[nodiscard]] int start_com(bool polychoric, const LaggedArray& Sigma, StartValueArrays& start,
                              StartServices& services);

  // A second start for a fit whose iteration did not converge from the
  // first: the AR weights and the MA weights of start are each multiplied by
  // 1/2, and by 1/rho more where the largest companion modulus rho of the set
  // exceeds 1, so that both lie strictly inside the stationary and invertible
  // region (largest modulus at most 1/2). Theta is formed anew from Psi and
  // the new weights and the process rescaled to unit factor variances, as
  // start_com does; the loadings and unique variances are kept.
  void shrink_process_start(StartValueArrays& start, const LdlNoteChannel& notes);

 private:
  // One element of the numbering walk.
  void assign_parameter_number(int& fix, int equ, double& val, double default_value);
  void walk_patterns();
  void rotate_start_loadings(std::ostream& report, std::ostream& console, Matrix& start_loadings,
                             Matrix& factor_correlations);
  void write_labels();
  void write_pattern_listing(std::ostream& report) const;
  // Steps of start_com.
  void start_process(bool polychoric, const LaggedArray& Sigma, const Matrix& fac_mat, StartValueArrays& start,
                     StartServices& services);
  void finish_process(Matrix& psi, StartValueArrays& start, StartServices& services);

  ModelSpecification& spec;
  ModelFitState& fit;

  // State of one numbering walk: the last code given, the code of each
  // equality group (-100 until met) and the start values by parameter.
  int running_code = 1000;
  std::array<int, kMaxEqualityGroup> group_codes{};
  Vector para_app;
};
