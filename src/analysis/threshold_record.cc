#include "analysis/threshold_record.h"

#include <cassert>

namespace {
constexpr int kThresholdSlots = 11;  // slots 0..10
}

void write_threshold_record(RecordFile& file, const Matrix& Thresholds) {
  assert(Thresholds.cols() == kThresholdSlots);
  RecordWriter record;
  record.put_array(Thresholds);
  file.write_record(record);
}

bool read_threshold_record(RecordFile& file, int p, Matrix& Thresholds) {
  Thresholds.assign(p, kThresholdSlots, 0.0);
  RecordReader record;
  if (!file.read_record(record)) return false;
  record.get_array(Thresholds);
  record.finish();
  return true;
}
