#pragma once
// Notes on what a confirmatory model's pattern paragraphs give and the fit
// takes otherwise: elements that no cell gives, which are free; elements
// that a cell (0, *) fixes at 100; and Psi cells whose fixed value or
// equality group the fit cannot hold, since Psi is estimated through its
// LDL' parts (every shock variance free; below the diagonal either all free
// or, when every such cell is fixed at 0 or below, all 0; no groups).
#include <array>
#include <string>

#include "run/run_state.h"

// The head (as read, blank-padded) of the paragraph that gave each pattern
// of one model, empty while no paragraph has given it; AR and MA lag by lag,
// lag 1 first.
struct PatternHeads {
  std::string loadings;
  std::string psi;
  std::array<std::string, kMaxWeightOrder> ar;
  std::array<std::string, kMaxWeightOrder> ma;
};

// Writes to run.output_unit(), for a confirmatory model whose paragraphs are
// read and completed (psi_diagonal decided): one "Note:" line per pattern
// paragraph that leaves elements not given, naming them, one per AR or MA
// lag within NAR or NMA that no paragraph gives, one per (E, V) paragraph
// that fixes elements at 100 (the value of a cell (0, *)), one per Psi cell
// fixed at a value the fit does not hold and one per equality group of Psi
// cells. Writes nothing for an exploratory model,
// whose patterns the fit disregards. Changes no pattern.
void note_pattern_cells(RunState& run, int model, const PatternHeads& heads);
