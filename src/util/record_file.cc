/*
 * Stores and reads back binary records, each framed by its payload length in 4 bytes before and
 * after it. A RecordWriter collects a payload that RecordFile writes as one record; reading checks
 * the frame and hands the payload to a RecordReader, which must take the values in the order and
 * types they were put. An int followed by a double makes 12 payload bytes and 20 in the file.
 * RecordFile counts the records read since opening or rewinding, so that an error message can name
 * the damaged one.
 */
#include "util/record_file.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "util/fatal_stop.h"

// Lengths and values are copied in the machine's own byte order, so the file layout depends on it.
static_assert(std::endian::native == std::endian::little, "record framing assumes a little-endian machine");

namespace {

void append_bytes(std::vector<unsigned char>& out, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  out.insert(out.end(), p, p + n);
}

// The bytes between the read position and the end of the file.
std::uint64_t bytes_left(std::fstream& stream) {
  // The position is put back after measuring, so the caller's next read continues where it was. A
  // failed tellg gives -1, which counts as no bytes left.
  const std::streampos here = stream.tellg();
  stream.seekg(0, std::ios::end);
  const std::streampos end = stream.tellg();
  stream.seekg(here);
  return here < 0 || end < here ? 0 : static_cast<std::uint64_t>(end - here);
}

}  // namespace

void RecordWriter::put_int(int value) {
  // Fixes the stored width at 4 bytes, which get_int relies on.
  const std::int32_t v = value;
  append_bytes(payload, &v, sizeof v);
}

void RecordWriter::put_double(double value) { append_bytes(payload, &value, sizeof value); }

void RecordWriter::put_ints(const int* values, int n) {
  for (int i = 0; i < n; ++i) put_int(values[i]);
}

void RecordWriter::put_doubles(const double* values, int n) {
  append_bytes(payload, values, sizeof(double) * static_cast<std::size_t>(n));
}

void RecordWriter::field(const LaggedArray& a, int L, int rows, int cols) {
  // An empty field writes nothing and leaves before the assertion, so its array need not have the
  // stated shape.
  if ((L + 1) * rows * cols == 0) return;
  assert(a.max_lag() >= L && a.rows() == rows && a.cols() == cols);
  // An array with more lags than L is written element by element, leaving out the lags above L.
  // The lag runs fastest, then the row: for L = 1 and two rows, the first column gives a(0, 1, 1),
  // a(1, 1, 1), a(0, 2, 1), a(1, 2, 1).
  if (a.max_lag() == L) {
    put_array(a);
    return;
  }
  for (int j = 1; j <= cols; ++j)
    for (int i = 1; i <= rows; ++i)
      for (int k = 0; k <= L; ++k) put_double(a(k, i, j));
}

void stop_at_record(std::ostream& console, std::string_view kind, long number, const std::string& file,
                    std::string_view what) {
  stop_with_lines(console, " ERROR: " + std::string(kind) + (kind.empty() ? "" : " ") + "record " +
                           std::to_string(number) + " of file " + file + " " + std::string(what) + '\n');
}

void RecordReader::take(void* out, std::size_t n) {
  // Checked before copying, so a record that is too short stops the run. The copy below relies on
  // size_mismatch not returning.
  if (n > remaining()) size_mismatch();
  if (n == 0) return;  // an empty array may have no storage to copy into
  std::memcpy(out, payload.data() + position, n);
  position += n;
}

int RecordReader::get_int() {
  std::int32_t v = 0;
  take(&v, sizeof v);
  return v;
}

double RecordReader::get_double() {
  double v = 0.0;
  take(&v, sizeof v);
  return v;
}

void RecordReader::get_ints(int* values, int n) {
  for (int i = 0; i < n; ++i) values[i] = get_int();
}

void RecordReader::get_doubles(double* values, int n) { take(values, sizeof(double) * static_cast<std::size_t>(n)); }

// To be called after the last value: bytes left over mean the record is longer than its reader
// expects.
void RecordReader::finish() const {
  if (remaining() != 0) size_mismatch();
}

void RecordReader::stop(std::ostream& console, std::string_view kind, std::string_view what) const {
  stop_at_record(console, kind, record_number, file, what);
}

void RecordReader::size_mismatch() const {
  assert(console != nullptr && "a record is taken only after a read filled it");
  stop(*console, "", "holds " + std::to_string(payload.size()) + " bytes, which is not the size this record must have");
}

bool RecordFile::open(const std::string& path, std::ios::openmode mode) {
  // An fstream that is already open refuses a second open, so the earlier file is closed first.
  close();
  stream.open(path, mode | std::ios::binary);
  file_path = path;
  record_count = 0;
  return stream.is_open();
}

bool RecordFile::open_create_for_writing(const std::string& path) {
  return open(path, std::ios::out | std::ios::trunc);
}

bool RecordFile::open_create_for_read_write(const std::string& path) {
  return open(path, std::ios::in | std::ios::out | std::ios::trunc);
}

bool RecordFile::open_existing_for_reading(const std::string& path) {
  close();
  // Stored before the test, so that file_path names the requested file even when it is refused.
  file_path = path;
  // A name the system refuses (too long, a loop of links, a directory that
  // cannot be searched) is a file that cannot be opened, as a missing one is.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  return open(path, std::ios::in);
}

void require_record_length(std::uint64_t payload_bytes, const std::string& file, std::ostream& console) {
  if (payload_bytes <= kMaxRecordPayloadBytes) return;
  stop_with_lines(console, " ERROR: a record of " + std::to_string(payload_bytes) +
                               " bytes cannot be written to file " + file + ": a record holds at most " +
                               std::to_string(kMaxRecordPayloadBytes) +
                               " bytes, the most its 4-byte length words can count. Nothing of the record is "
                               "written.\n");
}

void RecordFile::write_record(const RecordWriter& record, std::ostream& console) {
  assert(stream.is_open());
  // The size is checked in 64 bits before it is narrowed to the 4-byte length word.
  require_record_length(record.bytes().size(), file_path, console);
  const std::uint32_t length = static_cast<std::uint32_t>(record.bytes().size());
  stream.write(reinterpret_cast<const char*>(&length), sizeof length);
  stream.write(reinterpret_cast<const char*>(record.bytes().data()), static_cast<std::streamsize>(length));
  stream.write(reinterpret_cast<const char*>(&length), sizeof length);
  // Flushing brings a failure of the buffered writes to light here, while the record concerned is
  // still known.
  stream.flush();
  if (!stream) {
    stop_with_lines(console, " ERROR: file " + file_path + " cannot be written\n");
  }
}

bool RecordFile::read_record(RecordReader& record, std::ostream& console) {
  assert(stream.is_open());
  std::uint32_t length = 0;
  stream.read(reinterpret_cast<char*>(&length), sizeof length);
  // Not a single byte before the end is the normal end of the file. The state is cleared so the
  // stream stays usable, and the count is unchanged. One to three bytes are a record cut short.
  if (stream.gcount() == 0 && stream.eof()) {
    stream.clear();
    return false;
  }
  // Counted before the remaining checks, so a damaged record is reported under its own number,
  // starting from 1.
  ++record_count;
  if (stream.gcount() != sizeof length) damaged("is cut short", console);
  // A damaged length word must not make us allocate what the file cannot hold.
  const std::uint64_t left = bytes_left(stream);
  // The sum is formed in 64 bits, so a length word near 2^32 cannot wrap round and pass.
  if (left < static_cast<std::uint64_t>(length) + sizeof length) damaged("is cut short", console);
  std::vector<unsigned char> payload(length);
  stream.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(length));
  if (static_cast<std::uint32_t>(stream.gcount()) != length) damaged("is cut short", console);
  std::uint32_t trailer = 0;
  stream.read(reinterpret_cast<char*>(&trailer), sizeof trailer);
  if (stream.gcount() != sizeof trailer) damaged("is cut short", console);
  // The two length words must agree; a difference means the frame is damaged or reading is out of
  // step.
  if (trailer != length) damaged("has a damaged length field", console);
  record = RecordReader(std::move(payload), file_path, record_count, console);
  return true;
}

RecordReader RecordFile::read_required_record(std::string_view kind, std::ostream& console) {
  RecordReader record;
  // The failed read did not raise record_count, so the missing record is the next number.
  if (!read_record(record, console))
    stop_at_record(console, kind, record_count + 1, file_path, "is missing: the file ends before it");
  return record;
}

void RecordFile::damaged(const char* what, std::ostream& console) const {
  stop_at_record(console, "", record_count, file_path, what);
}

void RecordFile::rewind() {
  assert(stream.is_open());
  // Cleared first, because seeking does nothing on a stream in a failed state. The seek also
  // allows a change from writing to reading.
  stream.clear();
  stream.seekg(0);
  stream.seekp(0);
  record_count = 0;
}

void RecordFile::close() {
  if (stream.is_open()) stream.close();
  // Drops error flags left by the closed file, so they do not carry over to the next one.
  stream.clear();
}

void RecordFile::close_and_delete() {
  // file_path may still name a file that was refused or already closed; without an open stream
  // nothing is deleted.
  if (!stream.is_open()) return;
  close();
  // A failed removal is passed over silently.
  std::error_code ignored;
  std::filesystem::remove(file_path, ignored);
}
