#pragma once
// Numbered models with every kind of parameter for the engine's tests and
// benchmark: the patterns of the specification reader, values spread over
// plausible ranges by a fixed formula, optional fixed elements and equality
// groups, then the numbering of the fit.
#include <cmath>
#include <sstream>

#include "estimation/estimation_engine.h"
#include "model/process_model.h"
#include "support/test_models.h"

struct EngineModelCase {
  const char* what = "";
  int mv = 4;
  int nf = 2;
  int nar = 1;
  int nma = 0;
  int nlag = 2;
  int spear = 2;
  int psi_diagonal = 0;
  bool fixes_and_groups = false;  // some fixed elements and equality groups across matrices
};

// A value in [centre - spread, centre + spread], different for every n.
inline double spread_value(int n, double centre, double spread) { return centre + spread * std::sin(1.7 * n + 0.4); }

// Fixed elements and groups that touch loadings, AR and MA weights of
// several lags and the unique parts.
inline void add_fixes_and_groups(ModelSpecification& spec) {
  spec.loadfix(1, 2) = 0;
  spec.loadval(1, 2) = 0.0;
  spec.loadequ(2, 1) = 1;
  spec.loadequ(3, 1) = 1;
  if (spec.nar >= 1) {
    spec.Afix(1, 1, 2) = 0;
    spec.Aequ(1, 2, 1) = 2;
  }
  if (spec.nar >= 2) spec.Aequ(2, 1, 1) = 2;  // joins lags 1 and 2
  if (spec.nma >= 1) {
    spec.Bfix(1, 2, 1) = 0;
    spec.Bequ(1, 1, 1) = 3;
    if (spec.nar >= 1) spec.Aequ(1, 2, 2) = 3;  // joins an MA and an AR weight
  }
  if (spec.nma >= 3) spec.Bequ(3, 1, 2) = 4;
  if (spec.nma >= 2) spec.Bequ(2, 2, 2) = 4;
  spec.epsequ(1) = 5;
  spec.epsequ(2) = 5;
  if (spec.spear == 1) {
    spec.rhoequ(2) = 6;
    spec.rhoequ(3) = 6;
    spec.xifix(1) = 0;
    spec.xival(1) = 0.1;
  }
}

template <typename A>
void spread_over(A& values, int& n, double centre, double spread) {
  for (int e = 0; e < values.size(); ++e) values.data()[e] = spread_value(++n, centre, spread);
}

inline void fill_engine_model_values(ModelSpecification& spec) {
  int n = 0;
  spread_over(spec.loadval, n, 0.55, 0.3);
  spread_over(spec.Aval, n, 0.0, 0.2);
  spread_over(spec.Bval, n, 0.0, 0.25);
  spread_over(spec.dpsival, n, 0.45, 0.15);
  spread_over(spec.kpsival, n, 0.0, 0.3);
  spread_over(spec.dthetaval, n, 0.6, 0.2);
  spread_over(spec.kthetaval, n, 0.0, 0.2);
  spread_over(spec.epsval, n, 0.35, 0.15);
  spread_over(spec.rhoval, n, 0.0, 0.5);
  spread_over(spec.xival, n, 0.2, 0.1);
}

// A specification and fit state that stay in place, so engines can refer to them.
struct EngineModel {
  ModelSpecification spec;
  ModelFitState fit;
  std::ostringstream console;
  std::ostringstream report;
  LdlNoteChannel notes{2, console, report};

  explicit EngineModel(const EngineModelCase& c) {
    spec = make_test_specification({.mv = c.mv, .nf = c.nf, .nar = c.nar, .nma = c.nma, .nlag = c.nlag,
                                    .spear = c.spear, .psi_diagonal = c.psi_diagonal});
    fill_engine_model_values(spec);
    if (c.fixes_and_groups) add_fixes_and_groups(spec);
    ProcessModel(spec, fit).number_free_parameters(report, console);
  }
  EngineModel(const EngineModel&) = delete;

  int nc() const {
    const int s = spec.nf * std::max(spec.nar, spec.nma);
    return spec.nf + s * (s + 1) / 2;
  }
};
