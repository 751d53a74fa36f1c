#pragma once
// Work arrays of one engine's iteration. They live in the engine so that the
// Jacobian, the constraints and the cross-products, called at every trial
// point, reuse their storage instead of allocating it anew: assign() at an
// unchanged size keeps the storage.
#include <vector>

#include "util/matrix.h"

struct JacobianWork {
  LaggedArray va;         // (L, nf, nf): I, -A_1 .. -A_nar, zeros
  LaggedArray inva;       // (L, nf, nf): Pi_0..Pi_L, the coefficients of A(z)^-1
  LaggedArray C;          // (S-1, nf, nf): C_s = Theta_{s+1,1} + B_s Psi
  LaggedArray W;          // (L, nf, nf): W_k = sum_s Pi_{k-s} B_s
  LaggedArray dPi;        // (L, nf, nf): d Pi_{j+l} / d A_l(i, g), j = 0..L-l
  LaggedArray LPhi;       // (L, mv, nf): Lambda Phi(k)
  LaggedArray LPhiT;      // (L, mv, nf): Lambda Phi(k)'
  LaggedArray LPi;        // (L, mv, nf): Lambda Pi_k
  LaggedArray LW;         // (L, mv, nf): Lambda W_k
  Matrix LPsi;            // (mv, nf): Lambda Psi
  Matrix3 dpsi;           // LDL' derivative family of Psi
  Matrix3 dtheta;         // LDL' derivative family of Theta
  Matrix D;               // (nf, nf) scratch
  Matrix X;               // (mv, nf) scratch
};

struct ConstraintWork {
  Matrix bigA;            // (s, s): the transition matrix
  Matrix bigG;            // (s, nf): the shock loadings
  Matrix current_Theta;   // (s, s)
  Matrix current_Psi;     // (nf, nf)
  Matrix work_ThetaAt;    // (s, s): Theta A'
  Matrix work_PsiGt;      // (nf, s): Psi G'
  Matrix work_derivative; // (s, s) scratch
  Matrix work_temp;       // (s, s) scratch
  Matrix3 work_psi;       // (nf(nf+1)/2, nf, nf): d Psi / d theta_q
  Matrix3 work_theta;     // (s(s+1)/2, s, s): d Theta / d theta_q
  Vector row;             // (s): the one non-zero row of an AR or MA derivative
};

struct CrossProductWork {
  Matrix delta;           // (n_obs, npar + 1): Jacobian rows and the residual
  Matrix work;            // (n_obs, npar + 1): delta with each row times its lag weight
  Matrix hessian;         // (npar + 1, npar + 1) = delta' work, the triangle that is used
  std::vector<std::vector<int>> nonzero_rows;  // per column of delta, its non-zero rows
};
