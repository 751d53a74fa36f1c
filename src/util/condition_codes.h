#pragma once
// Condition codes of the linear-algebra services, in the numeric library
// convention the rest of the program tests by value.
inline constexpr int kConditionOk = 0;
inline constexpr int kOrderOneAnswered = 10000;    // eigenvalues of a 1 x 1 matrix, answered directly
inline constexpr int kPartialEigenvalues = 15000;  // only part of the eigenvalues were found
inline constexpr int kSingular = 20000;            // a singular matrix, or no eigenvalue found
inline constexpr int kNoConvergence = 20000;       // an iteration that found no answer (same failure class)
inline constexpr int kInvalidSizes = 30000;
