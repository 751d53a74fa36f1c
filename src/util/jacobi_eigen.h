#pragma once
// Eigen-decomposition of a real symmetric matrix by cyclic Jacobi rotations
// with a threshold (the classical method of Jacobi as refined by Rutishauser).
#include <iosfwd>
#include <iostream>

#include "util/matrix.h"

// The console input to wait on after a failed decomposition: std::cin when
// standard input and standard output are both terminals, else none (an
// unattended run goes on at once).
std::istream* interactive_console_input();

// All eigenvalues d(1..n) and eigenvectors (columns of V, V(:, k) belonging to
// d(k)) of the symmetric n x n leading part of A, and the number of rotations.
// Only the diagonal and the strict upper triangle of A are read; the strict
// upper triangle is overwritten (all zeros after convergence), the rest of A
// is left as it was. The eigenvalues are not sorted: d(k) grows from A(k, k).
// d and V are resized to n and n x n.
// After 50 sweeps without convergence it writes " 50 iterations !" to the
// console, waits for one line of enter_input when one is given (end of input
// counts as Enter), and returns its last approximation; no status.
void jacobi_eigen(Matrix& A, int n, Vector& d, Matrix& V, int& rotations, std::ostream& console = std::cout,
                  std::istream* enter_input = interactive_console_input());
