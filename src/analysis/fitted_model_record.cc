/*
 * Defines the layout of the fitted-model record as a single field list that drives writing and
 * reading alike.
 */
#include "analysis/fitted_model_record.h"

namespace {

// The record's fields in their order (record_file.h).
constexpr auto fitted_model_fields = [](auto& f, auto& r, const ModelRecordSizes& s) {
  const int p = s.p;
  const int m = s.m;
  // Follows the longer set of weights: a = 1, q = 2 and m = 3 give rm = 6, so dtheta has 6 values
  // and ktheta 15.
  const int rm = s.rm();
  f.field(r.load, p, m);
  f.field(r.psi, m, m);
  f.field(r.A, s.a, m, m);
  f.field(r.B, s.q, m, m);
  f.field(r.phi, s.L, m, m);
  f.field(r.dpsi, m);
  f.field(r.kpsi, m * (m - 1) / 2);
  f.field(r.dtheta, rm);
  f.field(r.ktheta, rm * (rm - 1) / 2);
  f.field(r.eps, p);
  f.field(r.loadfix_fake, p, m);
  // Without spear the record ends here, 2p doubles shorter, so writer and reader must agree on the
  // setting.
  if (!s.spear) return;
  f.field(r.rho, p);
  f.field(r.xi, p);
};

}  // namespace

void write_fitted_model_record(RecordFile& file, const FittedModelRecord& record, const ModelRecordSizes& sizes,
                               std::ostream& console) {
  write_model_record(file, fitted_model_fields, record, sizes, console);
}

FittedModelRecord read_fitted_model_record(RecordFile& file, const ModelRecordSizes& sizes, std::ostream& console) {
  return read_model_record<FittedModelRecord>(file, "fitted-model", fitted_model_fields, sizes, console);
}
