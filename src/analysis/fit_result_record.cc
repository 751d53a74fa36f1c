/*
 * Lists the fields of the fit-result record once, in file order, and gives that one list to both
 * the writer and the reader, so the two cannot drift apart.
 */
#include "analysis/fit_result_record.h"

namespace {

// The record's fields in their order (record_file.h).
constexpr auto fit_result_fields = [](auto& f, auto& r, const ModelRecordSizes& s) {
  const int p = s.p;
  const int m = s.m;
  f.field(r.NFLAG);
  f.field(r.F);
  f.field(r.loadings, p, m);
  f.field(r.eps, p);
  f.field(r.psi, m, m);
  f.field(r.A, s.a, m, m);
  f.field(r.B, s.q, m, m);
  // Covers lags 0..L: L = 2 with m = 3 takes 3 * 9 = 27 doubles.
  f.field(r.phi, s.L, m, m);
  f.field(r.Theta11, m, m);
};

}  // namespace

void write_fit_result_record(RecordFile& file, const FitResultRecord& record, const ModelRecordSizes& sizes,
                             std::ostream& console) {
  write_model_record(file, fit_result_fields, record, sizes, console);
}

FitResultRecord read_fit_result_record(RecordFile& file, const ModelRecordSizes& sizes, std::ostream& console) {
  return read_model_record<FitResultRecord>(file, "fit-result", fit_result_fields, sizes, console);
}
