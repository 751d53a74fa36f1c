#pragma once
// The sample and the results of the current smoothing job, once per run
// beside its settings (SmoothingControl). A job's client fills RawData, the
// reference fit fills data_global_x, the smoothing fills the per-stage arrays
// and the two choices; the client reads them before it starts the next job.
// K = (max_degree + 1) / 2 stages; stage k (from 1) has 2k parameters and a
// transformation of degree 2k - 1, whose coefficients occupy positions
// k(k - 1) + 1 .. k(k + 1) of both coefficient stores, constant term first.
#include <string>

#include "util/matrix.h"

struct SmoothingResults {
  Vector RawData;                       // (sample_size): the sample of the current job
  Vector data_global_x;                 // (sample_size): the standardised sample
  Matrix TotalRawData;                  // (ISAMPLE, BNUMBER): the tests' statistic of each replicate (NaN: undefined)
  Vector TotalSampleFun;                // (ISAMPLE): the tests' statistic of the observed data (NaN: undefined)
  Vector funcval_global_store;          // (K): minimum of the objective reached at stage k
  Array1<std::string> stopcrit_global;  // (K): "tol1", "iter" or "FLAT"; blanks for a stage not iterated
  Vector deg_global_AIC;                // (K): AIC of stage k
  Vector deg_global_SIC;                // (K): BIC of stage k
  Vector ndpcoef_global_store;          // (K(K + 1)): coefficients of T, stage after stage
  Vector ppcoef_global_store;           // (K(K + 1)): coefficients of T', each stage's block ending in 0
  int fitted_stages = 0;                // stages 1..fitted_stages fitted; the others failed (their entries 0)
  int aic_choice = 0;                   // stage chosen by AIC, counted from 0
  int bic_choice = 0;                   // stage chosen by BIC, counted from 0
};
