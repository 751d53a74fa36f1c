#include "analysis/fit_result_record.h"

#include <cassert>
#include <ostream>
#include <string>

#include "util/fatal_stop.h"

void write_fit_result_record(RecordFile& file, const FitResultRecord& record, const ModelRecordSizes& sizes) {
  if (sizes.a + sizes.q == 0) return;
  assert(record.phi.max_lag() >= sizes.L);
  RecordWriter out;
  out.put_ints(record.NFLAG.data(), kStatusFlagCount);
  out.put_double(record.F);
  out.put_array(record.loadings);
  out.put_array(record.eps);
  out.put_array(record.psi);
  if (sizes.a > 0) out.put_array(record.A);
  if (sizes.q > 0) out.put_array(record.B);
  for (int j = 1; j <= sizes.m; ++j)
    for (int i = 1; i <= sizes.m; ++i)
      for (int k = 0; k <= sizes.L; ++k) out.put_double(record.phi(k, i, j));
  out.put_array(record.Theta11);
  file.write_record(out);
}

FitResultRecord read_fit_result_record(RecordFile& file, const ModelRecordSizes& sizes, std::ostream& console) {
  assert(sizes.a + sizes.q > 0);
  const int p = sizes.p;
  const int m = sizes.m;
  RecordReader in;
  if (!file.read_record(in)) {
    const std::string line = " ERROR: fit-result record " + std::to_string(file.records_read() + 1) + " of file " +
                             file.path() + " is missing: the file ends before it\n";
    console << line << std::flush;
    throw FatalStop{line};
  }
  FitResultRecord record;
  record.loadings.assign(p, m, 0.0);
  record.eps.assign(p, 0.0);
  record.psi.assign(m, m, 0.0);
  record.A.assign(sizes.a, m, m, 0.0);
  record.B.assign(sizes.q, m, m, 0.0);
  record.phi.assign(sizes.L, m, m, 0.0);
  record.Theta11.assign(m, m, 0.0);
  in.get_ints(record.NFLAG.data(), kStatusFlagCount);
  record.F = in.get_double();
  in.get_array(record.loadings);
  in.get_array(record.eps);
  in.get_array(record.psi);
  if (sizes.a > 0) in.get_array(record.A);
  if (sizes.q > 0) in.get_array(record.B);
  in.get_array(record.phi);
  in.get_array(record.Theta11);
  in.finish();
  return record;
}
