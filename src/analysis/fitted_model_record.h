#pragma once
// The fitted-model record: one fitted dynamic factor model in one binary
// record, written after a fit when OUTBINA = 1 and read back as the starting
// values of a fit when INBINA = 1. Fields, back to back, first index
// fastest: load (p, m), psi (m, m), A (a, m, m) when a > 0, B (q, m, m)
// when q > 0, phi (L + 1 lags, m, m), dpsi (m), kpsi (m(m-1)/2),
// dtheta (rm), ktheta (rm(rm-1)/2), eps (p) as doubles, then loadfix_fake
// (p, m) as 32-bit integers; rm = max(a, q) m. A model with SPEAR = YES
// adds rho (p) and xi (p) of its specific factors, as doubles, so that the
// sample generator simulates from them. The record carries no sizes.
#include <cassert>
#include <iosfwd>
#include <string_view>

#include "util/matrix.h"
#include "util/record_file.h"

// The sizes a reader must know: p = mv, m = nf, a = nar, q = nma and L, the
// largest lag of the fit (not NLCF); spear: SPEAR = YES.
struct ModelRecordSizes {
  int p = 0;
  int m = 0;
  int a = 0;
  int q = 0;
  int L = 0;
  bool spear = false;
  int rm() const { return (a > q ? a : q) * m; }
};

// The frame of both model records, this one and the fit-result record, over
// a record's field list (util/record_file.h): a model without AR and MA
// weights (a = q = 0) has no record, so nothing is written, and its reader
// is not called. The reader stops the run, naming the record's number and
// the file on console, when the record is missing or of another size; the
// writer, when the system refuses the write.
template <typename Fields, typename Record>
void write_model_record(RecordFile& file, const Fields& fields, const Record& record, const ModelRecordSizes& sizes,
                        std::ostream& console) {
  if (sizes.a + sizes.q == 0) return;
  write_record_fields(file, console, fields, record, sizes);
}
template <typename Record, typename Fields>
Record read_model_record(RecordFile& file, std::string_view kind, const Fields& fields, const ModelRecordSizes& sizes,
                         std::ostream& console) {
  assert(sizes.a + sizes.q > 0);
  Record record;
  read_required_record_fields(file, kind, console, fields, record, sizes);
  return record;
}

struct FittedModelRecord {
  Matrix load;            // (p, m), unrotated
  Matrix psi;             // (m, m)
  Matrix3 A;              // (a, m, m), lag first; empty when a = 0
  Matrix3 B;              // (q, m, m), lag first; empty when q = 0
  LaggedArray phi;        // (L, m, m): lags 0..L
  Vector dpsi;            // (m)
  Vector kpsi;            // (m(m-1)/2)
  Vector dtheta;          // (rm)
  Vector ktheta;          // (rm(rm-1)/2)
  Vector eps;             // (p)
  IntMatrix loadfix_fake; // (p, m): 0 fixed, any other value free
  Vector rho;             // (p) with SPEAR = YES, else not written
  Vector xi;              // (p) with SPEAR = YES, else not written
};

// Appends the record; phi may hold more lags than sizes.L, of which lags
// 0..L are written. Nothing is written when a = q = 0. A write the system
// refuses stops the run with a line on console.
void write_fitted_model_record(RecordFile& file, const FittedModelRecord& record, const ModelRecordSizes& sizes,
                               std::ostream& console);

// Reads the next record at the given sizes (a + q > 0). The end of the file,
// and a record whose length differs from the sizes' payload, stop the run
// with a console line naming the file and the record number.
FittedModelRecord read_fitted_model_record(RecordFile& file, const ModelRecordSizes& sizes, std::ostream& console);
