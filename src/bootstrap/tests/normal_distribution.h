#pragma once
// The standard normal distribution as the bootstrap summaries and the
// smoothing evaluate it: the quantile by algorithm AS 111 (Beasley and
// Springer, 1977) and the tail area by algorithm AS 66 (Hill, 1973), each
// with its published coefficients, so that limits and p-values carry the
// accuracy of those algorithms (about 1e-7 and 1e-9) and no more. The
// polychoric code has a normal_quantile of its own (AS 241, more accurate):
// the namespace keeps the two apart, since each one's figures are fixed.

namespace bootstrap {

// The z with Phi(z) = p. p outside (0, 1) sets fault to 1 and returns 0;
// otherwise fault is 0.
double normal_quantile(double p, int& fault);

// The tail area above x when upper is true, below x (Phi(x)) when false.
// Tails beyond 7 (lower tail wanted) or 18.66 count as 0.
double normal_tail_area(double x, bool upper);

}  // namespace bootstrap
