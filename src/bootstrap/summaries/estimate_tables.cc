/*
 * Carries the fits of one data set from the results files into tables and out again as text.
 * read_and_export_estimates sizes and zeroes the tables, then passes the sample record and each of
 * the B bootstrap records to a store function and to write_estimate_export_block. Replicate b
 * fills row b of the BS_ tables and element c of a record field fills column c, so
 * element_position has to follow the same storage order as the fields' data().
 */
#include "bootstrap/summaries/estimate_tables.h"

#include <cassert>
#include <ostream>
#include <vector>

#include "util/fortran_format.h"

namespace {

// Values become text of this width before they are laid out, so it has to agree with the A15
// fields in write_estimate_export_block.
constexpr int kExportWidth = 15;
constexpr int kExportDigits = 5;

void append_values(std::vector<FormatItem>& fields, const double* values, int n) {
  for (int c = 0; c < n; ++c) fields.emplace_back(exported_number(values[c], kExportWidth, kExportDigits));
}

template <typename A>
void append_array(std::vector<FormatItem>& fields, const A& array) {
  // An empty array, such as A when nar = 0, adds no fields.
  append_values(fields, array.data(), array.size());
}

// Row b of a bootstrap table := the values of one record field.
template <typename A>
void store_replicate(ReplicateTable& BS, int b, const A& field) {
  // The table was sized from the model and the field comes from a record; with unequal sizes the
  // loop would leave columns unset or run past the row.
  assert(BS.cols() == field.size());
  for (int c = 1; c <= field.size(); ++c) BS(b, c) = field.data()[c - 1];
}

// element_position works from the shapes of the E_ tables, so the record's shapes must be those
// that sized the BS_ columns.
void store_sample(const FitResultRecord& record, EstimateTables& tables) {
  tables.E_test = record.F;
  tables.E_L = record.loadings;
  tables.E_eps = record.eps;
  tables.E_Psi = record.psi;
  tables.E_A = record.A;
  tables.E_B = record.B;
  tables.E_Phi = record.phi;
  tables.E_Theta11 = record.Theta11;
}

void store_bootstrap(const FitResultRecord& record, int b, EstimateTables& tables) {
  tables.BS_test(b) = record.F;
  store_replicate(tables.BS_L, b, record.loadings);
  store_replicate(tables.BS_eps, b, record.eps);
  store_replicate(tables.BS_Psi, b, record.psi);
  store_replicate(tables.BS_A, b, record.A);
  store_replicate(tables.BS_B, b, record.B);
  store_replicate(tables.BS_Phi, b, record.phi);
  store_replicate(tables.BS_Theta11, b, record.Theta11);
}

void count_flags(const FitResultRecord& fit, FlaggedFitCounts& counts) {
  const bool unconverged = fit.NFLAG[kNflagUnconverged] != 0;
  const bool outside = fit.NFLAG[kNflagArNotStationary] != 0 || fit.NFLAG[kNflagMaNotIdentified] != 0;
  // Redundancy counts only for converged fits, which keeps this group apart from the unconverged
  // one. A fit that is unconverged, outside the region and has NFLAG 8 = 2 adds 1 to unconverged,
  // outside_region, unconverged_outside and flagged, and nothing to redundant.
  const bool redundant = !unconverged && fit.NFLAG[kNflagNrep] > 0;
  counts.unconverged += unconverged;
  counts.outside_region += outside;
  counts.unconverged_outside += unconverged && outside;
  counts.redundant += redundant;
  counts.redundant_outside += redundant && outside;
  counts.flagged += unconverged || outside || redundant;
}

}  // namespace

int element_position(const Matrix& E, int i, int j) {
  assert(1 <= i && i <= E.rows() && 1 <= j && j <= E.cols());
  // In a 3 x 2 matrix, element (2, 2) is at 2 + 3 * 1 = 5.
  return i + E.rows() * (j - 1);
}

int element_position(const Matrix3& E, int l, int i, int j) {
  assert(1 <= l && l <= E.dim1() && 1 <= i && i <= E.dim2() && 1 <= j && j <= E.dim3());
  // With dimensions (2, 3, 3), element (1, 2, 3) is at 1 + 2 * (1 + 3 * 2) = 15.
  return l + E.dim1() * ((i - 1) + E.dim2() * (j - 1));
}

int element_position(const LaggedArray& E, int k, int i, int j) {
  assert(0 <= k && k <= E.max_lag() && 1 <= i && i <= E.rows() && 1 <= j && j <= E.cols());
  const int lags = E.max_lag() + 1;
  // Lags start at 0, hence the added 1. With lags 0..2 and 2 x 2 matrices, element (0, 1, 2) is at
  // 1 + 3 * (0 + 2 * 1) = 7.
  return k + 1 + lags * ((i - 1) + E.rows() * (j - 1));
}

EstimateTables create_estimate_tables(const ModelRecordSizes& sizes, int B) {
  const int p = sizes.p, m = sizes.m;
  EstimateTables tables;
  tables.E_L.assign(p, m, 0.0);
  tables.E_eps.assign(p, 0.0);
  tables.E_Psi.assign(m, m, 0.0);
  tables.E_A.assign(sizes.a, m, m, 0.0);
  tables.E_B.assign(sizes.q, m, m, 0.0);
  tables.E_Phi.assign(sizes.L, m, m, 0.0);
  tables.E_Theta11.assign(m, m, 0.0);
  // The column counts come from the E_ tables, which must therefore be assigned first.
  tables.BS_L.assign(B, tables.E_L.size(), 0.0);
  tables.BS_eps.assign(B, tables.E_eps.size(), 0.0);
  tables.BS_Psi.assign(B, tables.E_Psi.size(), 0.0);
  tables.BS_A.assign(B, tables.E_A.size(), 0.0);
  tables.BS_B.assign(B, tables.E_B.size(), 0.0);
  tables.BS_Phi.assign(B, tables.E_Phi.size(), 0.0);
  tables.BS_Theta11.assign(B, tables.E_Theta11.size(), 0.0);
  tables.BS_test.assign(B, 0.0);
  return tables;
}

void read_and_export_estimates(RecordFile& spb, RecordFile& bpb, std::ostream& spk, std::ostream& bpk,
                               const ModelRecordSizes& sizes, int B, std::ostream& console, EstimateTables& tables) {
  // This stands before the early return so that a model without records still gets tables of the
  // right sizes, and no counts carry over from the previous data set.
  tables = create_estimate_tables(sizes, B);
  if (sizes.a + sizes.q == 0) return;
  const FitResultRecord sample = read_fit_result_record(spb, sizes, console);
  store_sample(sample, tables);
  write_estimate_export_block(spk, sample, sizes);
  for (int b = 1; b <= B; ++b) {
    // Exactly B records must be consumed here, or the next data set would start at the wrong
    // record of bpb.
    const FitResultRecord replicate = read_fit_result_record(bpb, sizes, console);
    store_bootstrap(replicate, b, tables);
    count_flags(replicate, tables.flagged_fits);
    write_estimate_export_block(bpk, replicate, sizes);
  }
}

void write_estimate_export_block(std::ostream& out, const FitResultRecord& record, const ModelRecordSizes& sizes) {
  // sizes serves only this check; the number of values written follows the record's own arrays.
  assert(record.phi.max_lag() == sizes.L && record.A.dim1() == sizes.a && record.B.dim1() == sizes.q);
  std::vector<FormatItem> flags(record.NFLAG.begin(), record.NFLAG.end());
  write_formatted(out, "(9I5)", flags);
  std::vector<FormatItem> fields;
  append_values(fields, &record.F, 1);
  append_array(fields, record.loadings);
  append_array(fields, record.eps);
  append_array(fields, record.psi);
  append_array(fields, record.A);
  append_array(fields, record.B);
  append_array(fields, record.phi);
  append_array(fields, record.Theta11);
  // For p = 6, m = 2, a = 1, q = 0 and L = 1 there are 1 + 12 + 6 + 4 + 4 + 0 + 8 + 4 = 39 values,
  // so four lines, the last with nine.
  write_formatted(out, "(10A15)", fields);
}
