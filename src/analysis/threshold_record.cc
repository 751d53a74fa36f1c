/*
 * Writes and reads a threshold array as one record through a single shared field list, so both
 * directions keep the same layout; the writer takes p from the array, the reader from its caller.
 */
#include "analysis/threshold_record.h"

#include "data/polychoric_pair.h"

namespace {

// The record's one field, p x 11 (record_file.h).
constexpr auto threshold_fields = [](auto& f, auto& Thresholds, int p) { f.field(Thresholds, p, kThresholdSlots); };

}  // namespace

void write_threshold_record(RecordFile& file, const Matrix& Thresholds, std::ostream& console) {
  write_record_fields(file, console, threshold_fields, Thresholds, Thresholds.rows());
}

bool read_threshold_record(RecordFile& file, int p, Matrix& Thresholds, std::ostream& console) {
  Thresholds.assign(p, kThresholdSlots, 0.0);
  return read_record_fields(file, console, threshold_fields, Thresholds, p);
}
