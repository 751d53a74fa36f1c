#pragma once
// Covariance matrices carried as LDL' parameters, and the repair that turns
// any symmetric matrix into the parameters of a positive definite one.
//
// A covariance S of order n is carried as d (n), the diagonal of D, and l
// (n(n-1)/2), the strict lower part of the unit lower-triangular L row by row:
// L(2,1), L(3,1), L(3,2), L(4,1), ...; S = L diag(d) L'. Packed symmetric
// matrices hold the lower triangle row by row (packed_index in util/matrix.h).
#include <iosfwd>

#include "util/matrix.h"

// Kind codes: they only choose the wording of the notes; any other value
// writes nothing.
inline constexpr int kLdlPsi = 1;
inline constexpr int kLdlTheta = 2;
inline constexpr int kLdlNoKind = 0;

// Where the notes of these routines go when a caller asks for them. The notes
// appear only when the first model's PRINT is 20 (also while the second model
// is fitted), on the console first and then in the report.
struct LdlNoteChannel {
  int printtype;  // PRINT of the first model
  std::ostream& console;
  std::ostream& report;
};

// S := L diag(d) L', n = d.size(); S is resized to n x n. Every d(i) that is
// not >= 0 (negative or NaN) is first set to 0 in the caller's d; when any
// was and print_request is given, the "Zero eigenvalue(s)" note follows.
void covariance_from_ldl(int kind, Vector& d, const Vector& l, Matrix& S,
                         const LdlNoteChannel* print_request = nullptr);

// LDL' parameters (d, l; resized to n and n(n-1)/2) of a positive definite
// matrix near the packed symmetric S of order n, by the modified
// decomposition below; the exact factorisation when no pivot needs raising.
// S is not changed. With print_request, a raised pivot gives the "was
// indefinite" note.
void make_positive_definite(int n, const Vector& S, Vector& d, Vector& l, int kind = kLdlNoKind,
                            const LdlNoteChannel* print_request = nullptr);

// Modified (Gill-Murray type) LDL' factorisation of the packed matrix A of
// order n >= 1, in place: each diagonal position receives d(k), each strict
// lower position (i, k) receives L(i, k). Every pivot is raised to at least
// max(1e-6, delta, theta^2/beta^2). Returns the modification flag: -1 when a
// pivot was changed, 0 when the factorisation is exact.
int modified_ldl_decomposition(int n, Vector& A);

// Pivot rule: c := max(|c|, 1e-6, delta, theta^2/beta2), leaving out the
// theta term when order_one. flag becomes -1 when c changed, else 0 unless
// it is already -1.
void modified_pivot(double& c, double theta, double beta2, double delta, bool order_one, int& flag);
