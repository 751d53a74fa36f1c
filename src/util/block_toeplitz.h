#pragma once
// Block-Toeplitz lower-triangular (BTT) matrices, each held as its first
// block column: blocks 0..N-1 of m x m in a lagged array (block index first,
// block k at lag k). Block (i, j) of the whole matrix is block i - j for
// i >= j and zero above. Results are truncated to N = A.max_lag() + 1 blocks.
#include <iostream>

#include "util/matrix.h"

// The kinds of btt_inverse: block 0 the identity, or any other (refused).
inline constexpr int kBttGeneralLeadingBlock = 0;
inline constexpr int kBttIdentityLeadingBlock = 1;

// X = the first block column of the inverse of the BTT matrix A whose block 0
// is the identity (it is not read): X_0 = I, X_k = -Σ_{f=1..min(k, p-1)} A_f X_{k-f}.
// Only the first p blocks of A are used. X (at least N blocks of m x m) is
// cleared over its whole shape first. kBttGeneralLeadingBlock (a leading
// block other than the identity) is not supported: "I can only deal with some kinds of BTT now"
// on the console and a fatal stop.
void btt_inverse(const LaggedArray& A, int kind, int p, LaggedArray& X, std::ostream& console = std::cout);

// C = the first block column of the product of the BTT matrices A and B, of
// which the first pA and pB blocks are used (later ones count as zero):
// C_k = Σ_{j=max(0, k-pA+1)..min(k, pB-1)} A_{k-j} B_j, k = 0..N-1.
// C (at least N blocks) is cleared over its whole shape first.
void btt_product(const LaggedArray& A, int pA, const LaggedArray& B, int pB, LaggedArray& C);
