#pragma once
// Derivatives of a covariance S = L diag(d) L' with respect to its LDL'
// parameters (layout of model/ldl_covariance.h).
#include "util/matrix.h"

// deriv(p, :, :) := dS/d(theta_p) for theta = (d(1..n), l(1..n(n-1)/2)),
// n = d.size(). deriv must have at least n + n(n-1)/2 rows and n x n
// matrices; rows beyond those are left untouched. A negative d is used as it
// stands (no clipping).
void ldl_covariance_derivatives(const Vector& d, const Vector& l, Matrix3& deriv);
