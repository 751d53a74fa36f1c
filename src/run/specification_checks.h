#pragma once
// Checks of the options and patterns of a specification, made before any
// array is sized by them or any fit relies on them. Each refusal writes one
// report line that names the option (or paragraph) and its value, "Error
// Stop, Look at your output file" on the console, and stops the run.
#include "run/run_state.h"

// The sizes fixed by the model's first OPTIONS line, which size every array
// the paragraphs fill: MV and NF at least 1, NF not above MV, NLAG at least
// 0, NAR and NMA within 0..3; for model 2 the MV and NLAG of model 1.
void check_model_sizes(RunState& run, int model);

// Refuses a later OPTIONS line that changed one of those sizes; before holds
// the model's options as they were before the line.
void check_sizes_unchanged(RunState& run, int model, const ModelSpecification& before);

// The options and patterns once the model's paragraphs are read: NSUB, NT
// against NLAG for raw and ordinal data, NDECIMAL, NAR + NMA, MAXIT,
// equality groups, KAPPA of the exploratory criteria, the confirmatory
// patterns (given, with every element set), for model 1 ISAMPLE, BNUMBER,
// ISTEPGN and a moving-block bootstrap's NT, for model 2 its agreement with
// model 1 (DATA = COR, same NSUB, no lag beyond those model 1's stored
// matrices hold). Model 2's OUTBINA becomes 0.
void check_model_options(RunState& run, int model);

// A TARGET rotation needs a loading target with at least one given cell.
void check_target_marks_cells(RunState& run, int model);

// The options the bootstrap relies on, once the details print has settled
// BOOTTYPE: BNUMBER at least 5, GENMAN 2..4 (parametric), MBBOPT 1..2 and
// BLOCKLEN within 1..NT (moving blocks; BLOCKLEN + NLAG within NT for MBBOPT
// 2), CILEVEL 90 or 95, CIORDER and FORDER within 1..7.
void check_bootstrap_options(RunState& run);
