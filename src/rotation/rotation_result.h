#pragma once
// What a rotation engine returns besides the rotated matrices.

// Status codes of the engines.
inline constexpr int kRotationConverged = 0;
inline constexpr int kRotationNotConverged = 1;  // cycle limit, or the last line search hit its limit

struct RotationResult {
  double value = 0.0;  // criterion value of the last line search (one factor: of the given loadings)
  int cycles = 0;      // cycles of both phases
  int status = kRotationConverged;
};

// Tolerance on the largest |t| of a cycle that ends the bracketing phase.
inline constexpr double kRotationTolerance = 5e-05;
