#pragma once
// The estimates of one data set as the bootstrap summaries read them back
// from the results files: the fit to the observed data (spb) into the
// sample tables E_, the fits to its BNUMBER bootstrap samples (bpb) into the
// bootstrap tables BS_; every record read is also written, as a text block,
// to the export files spk and bpk, which the run never deletes.
#include <iosfwd>
#include <string>

#include "analysis/fit_result_record.h"
#include "analysis/fitted_model_record.h"
#include "util/matrix.h"
#include "util/record_file.h"

// The bootstrap values of every element of one sample table, the bootstrap
// index first: (B, elements), column c holding the B values of the table's
// c-th element in storage order (first index fastest, lag first), so that
// the replicates of one element are consecutive.
using ReplicateTable = Matrix;

// The bootstrap fits of a data set that its status flags mark: each group
// counts every fit that belongs to it, and flagged counts each such fit
// once. A converged fit has NFLAG 7 = 0.
struct FlaggedFitCounts {
  int unconverged = 0;          // NFLAG 7: the iteration ended unconverged
  int outside_region = 0;       // NFLAG 5 or 6: AR weights not stationary or MA weights not invertible
  int unconverged_outside = 0;  // both of the above
  int redundant = 0;            // converged with NFLAG 8 > 0: a parameter left out as redundant
  int redundant_outside = 0;    // redundant and outside the region
  int flagged = 0;              // in any of the groups
};

struct EstimateTables {
  Matrix E_L;           // (mv, nf)
  Vector E_eps;         // (mv)
  Matrix E_Psi;         // (nf, nf)
  Matrix3 E_A;          // (nar, nf, nf), lag first; empty when nar = 0
  Matrix3 E_B;          // (nma, nf, nf), lag first; empty when nma = 0
  LaggedArray E_Phi;    // (0:nlag, nf, nf), lag first
  Matrix E_Theta11;     // (nf, nf)
  double E_test = 0.0;  // F of the sample fit; only exported
  ReplicateTable BS_L, BS_eps, BS_Psi, BS_A, BS_B, BS_Phi, BS_Theta11;
  Vector BS_test;       // (B): F of bootstrap fit b; only exported
  // Of the B bootstrap fits, those that their flags mark. They stay in the
  // tables: every replicate enters the summaries.
  FlaggedFitCounts flagged_fits;
};

// The 1-based storage position of an element, the column of its replicates
// in the matching bootstrap table.
int element_position(const Matrix& E, int i, int j);
int element_position(const Matrix3& E, int l, int i, int j);
int element_position(const LaggedArray& E, int k, int i, int j);

// The B replicates of the element at storage position c.
inline const double* replicates_of(const ReplicateTable& BS, int c) { return &BS(1, c); }

// Tables of the sizes, all zero: B bootstrap rows.
EstimateTables create_estimate_tables(const ModelRecordSizes& sizes, int B);

// Replaces the tables by those of the next data set: reads the next record
// of spb and the next B records of bpb at the model's sizes, writes each
// one's export block to spk or bpk and counts the bootstrap fits by their
// status flags. A model without AR and MA weights has no records: nothing
// is read or written and the tables and counts stay zero. A missing, short
// or mis-sized record stops the run with a console line that names the
// file and the record number.
void read_and_export_estimates(RecordFile& spb, RecordFile& bpb, std::ostream& spk, std::ostream& bpk,
                               const ModelRecordSizes& sizes, int B, std::ostream& console, EstimateTables& tables);

// One export block: the nine status flags on one line (9I5), then F, the
// loadings, eps, Psi, A, B, Phi (lags 0..L) and Theta11 in storage order, in
// E15.5 fields, ten to a line. The block holds 1 + p m + p + m^2 + (a + q) m^2
// + (L + 1) m^2 + m^2 values.
void write_estimate_export_block(std::ostream& out, const FitResultRecord& record, const ModelRecordSizes& sizes);

