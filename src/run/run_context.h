#pragma once
#include <string>
#include <vector>

#include "util/matrix.h"

// Shared by both models for the whole run.
struct RunContext {
  int input_unit = 0;   // 2, the specification file, set by the reader
  int report_unit = 0;  // 3, the report (gof), set by the reader
  std::string title = std::string(256, ' ');  // TITLE text, upper case; blanks at start
  // Rotated loadings of an observed-data fit (mv x nf) that the bootstrap
  // fits are aligned to; empty while no fit has made it.
  Matrix BootOrderMatrix;
  // Element d - 1: the largest AR companion modulus of the factor process
  // that the parametric samples of data set d simulate, set by the sample
  // generator for the summaries' note on it; 0, or no element, when they
  // simulate none.
  std::vector<double> sampled_ar_modulus;
};
