#include "analysis/fitted_model_record.h"

#include <cassert>
#include <ostream>
#include <string>

#include "util/fatal_stop.h"

namespace {

void put_leading_lags(RecordWriter& out, const LaggedArray& phi, int L) {
  assert(phi.max_lag() >= L);
  for (int j = 1; j <= phi.cols(); ++j)
    for (int i = 1; i <= phi.rows(); ++i)
      for (int k = 0; k <= L; ++k) out.put_double(phi(k, i, j));
}

}  // namespace

void write_fitted_model_record(RecordFile& file, const FittedModelRecord& record, const ModelRecordSizes& sizes) {
  if (sizes.a + sizes.q == 0) return;
  RecordWriter out;
  out.put_array(record.load);
  out.put_array(record.psi);
  if (sizes.a > 0) out.put_array(record.A);
  if (sizes.q > 0) out.put_array(record.B);
  put_leading_lags(out, record.phi, sizes.L);
  out.put_array(record.dpsi);
  out.put_array(record.kpsi);
  out.put_array(record.dtheta);
  out.put_array(record.ktheta);
  out.put_array(record.eps);
  out.put_array(record.loadfix_fake);
  if (sizes.spear) {
    assert(record.rho.size() == sizes.p && record.xi.size() == sizes.p);
    out.put_array(record.rho);
    out.put_array(record.xi);
  }
  file.write_record(out);
}

FittedModelRecord read_fitted_model_record(RecordFile& file, const ModelRecordSizes& sizes, std::ostream& console) {
  assert(sizes.a + sizes.q > 0);
  const int p = sizes.p;
  const int m = sizes.m;
  const int rm = sizes.rm();
  RecordReader in;
  if (!file.read_record(in)) {
    const std::string line = " ERROR: fitted-model record " + std::to_string(file.records_read() + 1) + " of file " +
                             file.path() + " is missing: the file ends before it\n";
    console << line << std::flush;
    throw FatalStop{line};
  }
  FittedModelRecord record;
  record.load.assign(p, m, 0.0);
  record.psi.assign(m, m, 0.0);
  record.A.assign(sizes.a, m, m, 0.0);
  record.B.assign(sizes.q, m, m, 0.0);
  record.phi.assign(sizes.L, m, m, 0.0);
  record.dpsi.assign(m, 0.0);
  record.kpsi.assign(m * (m - 1) / 2, 0.0);
  record.dtheta.assign(rm, 0.0);
  record.ktheta.assign(rm * (rm - 1) / 2, 0.0);
  record.eps.assign(p, 0.0);
  record.loadfix_fake.assign(p, m, 0);
  if (sizes.spear) {
    record.rho.assign(p, 0.0);
    record.xi.assign(p, 0.0);
  }
  in.get_array(record.load);
  in.get_array(record.psi);
  if (sizes.a > 0) in.get_array(record.A);
  if (sizes.q > 0) in.get_array(record.B);
  in.get_array(record.phi);
  in.get_array(record.dpsi);
  in.get_array(record.kpsi);
  in.get_array(record.dtheta);
  in.get_array(record.ktheta);
  in.get_array(record.eps);
  in.get_array(record.loadfix_fake);
  in.get_array(record.rho);
  in.get_array(record.xi);
  in.finish();
  return record;
}
