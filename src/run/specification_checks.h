#pragma once
// Checks of the options and patterns of a specification, made before any
// array is sized by them or any fit relies on them. Each refusal writes one
// report line that names the option (or paragraph) and its value, "Error
// Stop, Look at your output file" on the console, and stops the run.
#include "run/pattern_notes.h"
#include "run/run_state.h"

// The lagged matrices of one individual over lags 0..K form a block-Toeplitz
// matrix of (K + 1) MV rows, held in one array of 32-bit extent: (K + 1) MV
// may not exceed floor(sqrt(2^31 - 1)).
inline constexpr int kMaxToeplitzOrder = 46340;
// The most lags of the shock-factor representation a report prints; SHOCK
// is 0 or -1000 (no representation) or 1..kMaxShockLags.
inline constexpr int kMaxShockLags = 100;

// The most step halvings of an iteration (ISTEPGN, ISTEPGS): the step
// 2^(1 - k) of the k-th halving is 0 in double precision beyond it, and
// every halving prints a row of the iteration table.
inline constexpr int kMaxStepHalvings = 1075;

// The bounds that hold before a model's first OPTIONS line sizes its name
// and weight arrays: MV and NF at most kMaxToeplitzOrder, (NLAG + 1) MV at
// most kMaxToeplitzOrder. So no size typed by mistake allocates gigabytes
// before a check has seen it.
void check_array_extents(RunState& run, int model);

// The sizes fixed by the model's first OPTIONS line, which size every array
// the paragraphs fill: MV and NF at least 1, NF not above MV, NLAG at least
// 0, NAR and NMA within 0..3; for model 2 the MV and NLAG of model 1.
void check_model_sizes(RunState& run, int model);

// Refuses a later OPTIONS line that changed one of those sizes; before holds
// the model's options as they were before the line.
void check_sizes_unchanged(RunState& run, int model, const ModelSpecification& before);

// The options and patterns once the model's paragraphs are read: NSUB, NT
// against every lag the fit reads (NLAG, NAR + NMA, NLCF) and NT MV within
// 32 bits for raw and ordinal data, the lags read against
// kMaxToeplitzOrder, NDECIMAL, NAR + NMA, MAXIT, NLCF, SHOCK, the switches
// LOADFREE, ROTSTART, INBINA and OUTBINA (0 or 1), CSD and MERRORBL (not
// negative), equality groups, KAPPA of the exploratory criteria, the
// confirmatory patterns (a loading paragraph, and a lag-1 paragraph for
// nonzero NAR and NMA; elements no cell gives are free), for model 1
// ISAMPLE, BNUMBER, ISTEPGN and ISTEPGS (1..kMaxStepHalvings), NSTOPGS,
// NSTOPGN, RTOL, RMINGS and a
// moving-block bootstrap's NT, for model 2 its agreement with model 1
// (DATA = COR, same NSUB, no lag beyond those model 1's stored matrices
// hold, no DMNAMES deletion in model 1, which would store fewer variables
// than model 2 reads). Model 2's OUTBINA becomes 0.
void check_model_options(RunState& run, int model);

// The fixed AR and MA weights of a confirmatory model, which the paragraphs
// in heads gave: the fit's equations for the factor covariances multiply
// every weight by itself, so a weight whose square is not a finite number
// (one beyond about 1.34e154 in magnitude) leaves no fit value to minimise.
// The refusal names the model, the paragraph, the cell and its value.
void check_fixed_weights(RunState& run, int model, const PatternHeads& heads);

// A TARGET rotation needs a loading target with at least one given cell.
void check_target_marks_cells(RunState& run, int model);

// The options the bootstrap relies on, once the details print has settled
// BOOTTYPE: BNUMBER at least 5, GENMAN 2..4 and every lag the fits read
// below a given NT (parametric: its samples have NT occasions), raw data,
// MBBOPT 1..2 and BLOCKLEN within 1..NT - 1 (moving blocks, at least two
// block starts; BLOCKLEN + the largest lag read below NT for MBBOPT 2; a
// BLOCKLEN the reader completed is named as the default), NSUB at least 2
// for BOOTTEST 3, CILEVEL 90 or 95, CIORDER and FORDER within 1..7, a
// target code 1..3 for the smoothing in use (CITARGET with CITYPE =
// DENSITY, FTARGET with a bootstrap test), and a
// given VALPAR2 that the smoothing target in use (CITARGET with CITYPE =
// DENSITY, FTARGET with a bootstrap test) would divide by: a normal standard
// deviation (given with VALPAR1) or a gamma scale that is not positive, or
// whose reciprocal is not finite.
void check_bootstrap_options(RunState& run);
