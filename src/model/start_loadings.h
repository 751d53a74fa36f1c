#pragma once
// First-stage loadings of a start: the exploratory factor analysis of the
// lag-0 correlations from squared multiple correlations, and the choice of
// one marker variable per factor from a CF-VARIMAX rotation.
#include <iostream>

#include "util/matrix.h"
#include "util/name_list.h"

// SMC_i = 1 - 1/(R0^-1)_ii, or, when R0 cannot be inverted or an SMC so
// formed is not finite, the largest |r_ij| over j != i for every variable
// (with a note in the report). SMC is resized to mv.
void squared_multiple_correlations(const Matrix& R0, Vector& SMC, std::ostream& report, std::ostream& console);

// Unrotated ordinary least-squares loadings (mv, nf; resized) of R0 (mv x
// mv) from SMC start values, with tolerance RTOL and at most 100 iterations
// per starting point. Returns the status of the factor analysis: 0
// converged, 1 converged with a boundary estimate, -1 not converged. The
// factor analysis prints its tables to the report only at printtype = 20.
[[nodiscard]] int smc_efa_start(int printtype, const NameList& mnames, const Matrix& R0, int nf, int mv,
                                double RTOL, Matrix& loadings, std::ostream& report, std::ostream& console);

// The greedy marker choice on the standardised matrix f_cor (mv x nf): the
// cells in descending order (ties: lower factor, then lower variable first),
// each taken when neither its variable nor its factor is used yet. markers
// (nf, 2; resized): row k = (variable, factor) of the k-th cell taken.
void choose_marker_pairs(const Matrix& f_cor, IntMatrix& markers);

// Marker pairs (nf, 2; resized): row k = (variable, factor) of the k-th
// marker. A copy of the loadings (mv, nf; not changed) is rotated by
// CF-VARIMAX; each row of its absolute values is divided by its sum (an
// all-zero row is left as it is), and the cells are taken greedily from the
// largest down (ties: lower factor, then lower variable first), skipping a
// cell whose variable or factor is already used. At printtype = 20 the
// matrices of each stage are traced in the report.
void start_loadings_cfvarimax(int mv, int nf, int printtype, const Matrix& loadings, IntMatrix& markers,
                              std::ostream& report, std::ostream& console);
