#pragma once
// What the reader adds to a model once its paragraphs are read.
#include "run/run_state.h"

// A confirmatory Psi is diagonal when every cell below its diagonal is fixed
// at a value of at most this (a negative value included).
inline constexpr double kDiagonalPsiBound = 1e-10;

// Decides psi_diagonal and creates the patterns no paragraph gives: eps,
// rho and xi (SPEAR = YES), dtheta, ktheta, dpsi and kpsi (full Psi). A
// confirmatory model without a Psi paragraph gets a not-given Psi pattern,
// read as a full Psi. An exploratory model gets its free default patterns
// (loadings 0.5, AR and MA 0.0, psival 0.1, full Psi), its missing targets
// as all 9.0 (unless ROT = 10, which stops the run without a loading, AR or
// MA target) and column_sign. For model 1 it copies ISAMPLE and BNUMBER and
// completes BLOCKLEN of a moving-block bootstrap as int(NT^(1/3)) + 1.
// LagWeight is extended to every lag a fit reads: max(NLAG, NAR + NMA, NLCF).
void complete_model_specification(RunState& run, int model);

// Gives LagWeight an entry for every lag 0..max_lag, keeping those it has:
// the new lags weigh 1.0, or 0.0 in a P-technique analysis (PFACTOR), which
// fits lag 0 only. Never shrinks the array.
void extend_lag_weights(ModelSpecification& spec, int max_lag);
