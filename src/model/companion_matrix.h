#pragma once
// The companion (block transition) matrix of a sequence of weight matrices.
#include "util/matrix.h"

// The (blocks m) x (blocks m) matrix with W_i (element (i, j, k) of W, lag
// first) in block row i of its first block column for i = 1..min(W.dim1(),
// blocks), zero blocks below them, I_m in the blocks (i, i+1) and zeros
// elsewhere: element (j, k) of W_i at row (i-1)m + j, column k, and 1 at
// (i, m + i) for i = 1..(blocks - 1)m.
Matrix companion_matrix(const Matrix3& W, int m, int blocks);
