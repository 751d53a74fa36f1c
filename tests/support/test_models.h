#pragma once
// Model specifications for tests, allocated the way the specification reader
// leaves them: every pattern element free with a given start (code 1, group
// 0), the LDL' parts at the reader's start values, targets unspecified; a
// model's process made that of a stationary process with unit factor
// variances; and the reader's default controls of the start-value searches.
#include <algorithm>

#include "model/factor_standardization.h"
#include "model/ldl_covariance.h"
#include "model/process_autocovariances.h"
#include "run/model_specification.h"
#include "run/run_options.h"

struct TestModelSizes {
  int mv = 4;
  int nf = 2;
  int nar = 1;
  int nma = 0;
  int nlag = 2;
  int spear = 2;         // 1 = YES
  int psi_diagonal = 0;
  int fatype = 2;        // confirmatory
};

inline ModelSpecification make_test_specification(const TestModelSizes& s) {
  ModelSpecification spec;
  spec.mv = s.mv;
  spec.nf = s.nf;
  spec.nar = s.nar;
  spec.nma = s.nma;
  spec.nlag = s.nlag;
  spec.spear = s.spear;
  spec.psi_diagonal = s.psi_diagonal;
  spec.fatype = s.fatype;
  spec.printtype = 2;
  const int nf = s.nf;
  const int n = nf * std::max(s.nar, s.nma);
  spec.loadfix.assign(s.mv, nf, 1);
  spec.loadequ.assign(s.mv, nf, 0);
  spec.loadval.assign(s.mv, nf, 0.0);
  spec.Afix.assign(s.nar, nf, nf, 1);
  spec.Aequ.assign(s.nar, nf, nf, 0);
  spec.Aval.assign(s.nar, nf, nf, 0.0);
  spec.Bfix.assign(s.nma, nf, nf, 1);
  spec.Bequ.assign(s.nma, nf, nf, 0);
  spec.Bval.assign(s.nma, nf, nf, 0.0);
  spec.psifix.assign(nf, nf, kNotGiven);
  spec.psiequ.assign(nf, nf, 0);
  spec.psival.assign(nf, nf, kValueNotGiven);
  spec.epsfix.assign(s.mv, 1);
  spec.epsequ.assign(s.mv, 0);
  spec.epsval.assign(s.mv, 0.0);
  if (s.spear == 1) {
    spec.rhofix.assign(s.mv, 1);
    spec.rhoequ.assign(s.mv, 0);
    spec.rhoval.assign(s.mv, 0.0);
    spec.xifix.assign(s.mv, 1);
    spec.xiequ.assign(s.mv, 0);
    spec.xival.assign(s.mv, 0.0);
  }
  spec.dpsifix.assign(nf, 1);
  spec.dpsiequ.assign(nf, 0);
  spec.dpsival.assign(nf, 0.25);
  if (s.psi_diagonal == 0) {
    spec.kpsifix.assign(nf * (nf - 1) / 2, 1);
    spec.kpsiequ.assign(nf * (nf - 1) / 2, 0);
    spec.kpsival.assign(nf * (nf - 1) / 2, 0.0);
  }
  spec.dthetafix.assign(n, 1);
  spec.dthetaequ.assign(n, 0);
  spec.dthetaval.assign(n, 0.75);
  spec.kthetafix.assign(n * (n - 1) / 2, 1);
  spec.kthetaequ.assign(n * (n - 1) / 2, 0);
  spec.kthetaval.assign(n * (n - 1) / 2, 0.0);
  spec.mtarget.assign(s.mv, nf, kUnspecifiedTarget);
  spec.Atarget.assign(s.nar, nf, nf, kUnspecifiedTarget);
  spec.Btarget.assign(s.nma, nf, nf, kUnspecifiedTarget);
  spec.column_sign.assign(nf, 0);
  spec.LagWeight.assign(s.nlag + 1, 1.0);
  return spec;
}

// The state covariance (dthetaval, kthetaval) solved from Psi and the
// weights, then the whole process rescaled to unit factor variances, and
// kpsival emptied when Psi is diagonal, as the start values leave them.
// Returns the code of process_autocovariances; on a failure nothing is
// rescaled.
inline int standardize_process_values(ModelSpecification& spec, const LdlNoteChannel& notes) {
  const int code = process_autocovariances(spec.nf, spec.nar, spec.nma, spec.psi_diagonal, spec.dpsival,
                                           spec.kpsival, spec.dthetaval, spec.kthetaval, spec.Aval, spec.Bval, notes);
  if (code != 0) return code;
  standardize_factor_process(spec.nf, spec.nar, spec.nma, spec.psi_diagonal, spec.dpsival, spec.kpsival,
                             spec.dthetaval, spec.kthetaval, spec.Aval, spec.Bval, notes);
  if (spec.psi_diagonal != 0) spec.kpsival = Vector();
  return 0;
}

// ISTEPGS, NSTOPGS, RMINGS and RTOL at the reader's defaults.
inline IterationControl default_iteration_control() {
  IterationControl control;
  control.ISTEPGS = 10;
  control.NSTOPGS = 100;
  control.RMINGS = 1e-4;
  control.RTOL = 1e-4;
  return control;
}
