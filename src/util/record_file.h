#pragma once
// Sequential binary record files. Each record is framed as sequential
// unformatted files commonly are: a 4-byte little-endian length, the payload
// (32-bit integers and 64-bit reals back to back, in the order the record
// lists them, arrays first index fastest), and the same length again.
//
// Every damaged record is a fatal stop with a message that names the file
// and the record number, written to the console stream the caller gives: a
// short read, a trailer that differs from the header, a payload of another
// size than its reader takes, or a record that its reader needs past the end
// of the file. A write the system refuses stops the same way, and so does a
// record longer than its length words can count, before it is written.
//
// A record states its fields once, as a generic function over the
// direction, walked by a RecordWriter to write and by a RecordReader to read
// (write_record_fields, read_record_fields):
//
//   constexpr auto fit_result_fields = [](auto& f, auto& r, const ModelRecordSizes& s) {
//     f.field(r.F);
//     f.field(r.loadings, s.p, s.m);
//     f.field(r.phi, s.L, s.m, s.m);  // lags 0..L
//   };
//
// An array field names its extents: the reader gives the array those extents
// and fills it, the writer asserts them and writes the array. A field of no
// elements is neither written nor read.
#include <array>
#include <cassert>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/matrix.h"

// The one stop of every record reader: " ERROR: <kind> record <number> of
// file <file> <what>" on console (without a kind: " ERROR: record ..."),
// then a fatal stop.
[[noreturn]] void stop_at_record(std::ostream& console, std::string_view kind, long number, const std::string& file,
                                 std::string_view what);

// The most payload bytes one record can hold: the most its 4-byte length
// words can count.
inline constexpr std::uint64_t kMaxRecordPayloadBytes = 0xFFFFFFFFu;

// Stops the run when a payload of payload_bytes is more than one record can
// hold, with " ERROR: a record of <n> bytes cannot be written to file
// <file>: ..." (both sizes named) on console. Called before any byte of the
// record is written, so that no record is cut short in silence.
void require_record_length(std::uint64_t payload_bytes, const std::string& file, std::ostream& console);

// The bytes one record of the given payload takes in its file, its two
// length words included.
constexpr std::uint64_t framed_record_bytes(std::uint64_t payload_bytes) {
  return payload_bytes + 2 * sizeof(std::uint32_t);
}

// The payload of one record, built field by field.
class RecordWriter {
 public:
  void put_int(int value);
  void put_double(double value);
  void put_ints(const int* values, int n);
  void put_doubles(const double* values, int n);
  template <typename A>
  void put_array(const A& a) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*a.data())>, int>) put_ints(a.data(), a.size());
    else put_doubles(a.data(), a.size());
  }
  const std::vector<unsigned char>& bytes() const { return payload; }

  // The fields of a field list (see the head of this file).
  void field(int value) { put_int(value); }
  void field(double value) { put_double(value); }
  template <std::size_t N>
  void field(const std::array<int, N>& values) {
    put_ints(values.data(), static_cast<int>(N));
  }
  template <typename T>
  void field(const Array1<T>& a, int n) {
    if (n == 0) return;
    assert(a.size() == n);
    put_array(a);
  }
  template <typename T>
  void field(const Array2<T>& a, int rows, int cols) {
    if (rows * cols == 0) return;
    assert(a.rows() == rows && a.cols() == cols);
    put_array(a);
  }
  template <typename T>
  void field(const Array3<T>& a, int n1, int n2, int n3) {
    if (n1 * n2 * n3 == 0) return;
    assert(a.dim1() == n1 && a.dim2() == n2 && a.dim3() == n3);
    put_array(a);
  }
  // Lags 0..L of an array that may hold more.
  void field(const LaggedArray& a, int L, int rows, int cols);

 private:
  std::vector<unsigned char> payload;
};

// The payload of one record, taken field by field. Taking more than the
// record holds, or leaving bytes untaken at finish(), is a fatal stop on the
// console the record was read with.
class RecordReader {
 public:
  RecordReader() = default;
  RecordReader(std::vector<unsigned char> payload, std::string file, long record_number, std::ostream& console)
      : payload(std::move(payload)), file(std::move(file)), record_number(record_number), console(&console) {}

  int get_int();
  double get_double();
  void get_ints(int* values, int n);
  void get_doubles(double* values, int n);
  template <typename A>
  void get_array(A& a) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*a.data())>, int>) get_ints(a.data(), a.size());
    else get_doubles(a.data(), a.size());
  }
  std::size_t remaining() const { return payload.size() - position; }
  std::size_t size() const { return payload.size(); }
  void finish() const;  // every byte taken, or a fatal stop
  // Stops the run, naming this record and its file (stop_at_record).
  [[noreturn]] void stop(std::ostream& console, std::string_view kind, std::string_view what) const;

  // The fields of a field list (see the head of this file).
  void field(int& value) { value = get_int(); }
  void field(double& value) { value = get_double(); }
  template <std::size_t N>
  void field(std::array<int, N>& values) {
    get_ints(values.data(), static_cast<int>(N));
  }
  template <typename T>
  void field(Array1<T>& a, int n) {
    a.assign(n, T{});
    get_array(a);
  }
  template <typename T>
  void field(Array2<T>& a, int rows, int cols) {
    a.assign(rows, cols, T{});
    get_array(a);
  }
  template <typename T>
  void field(Array3<T>& a, int n1, int n2, int n3) {
    a.assign(n1, n2, n3, T{});
    get_array(a);
  }
  void field(LaggedArray& a, int L, int rows, int cols) {
    a.assign(L, rows, cols, 0.0);
    get_array(a);
  }

 private:
  void take(void* out, std::size_t n);
  [[noreturn]] void size_mismatch() const;

  std::vector<unsigned char> payload;
  std::size_t position = 0;
  std::string file;
  long record_number = 0;
  std::ostream* console = nullptr;  // set by the read that filled the record
};

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool open_create_for_writing(const std::string& path);     // an existing file is replaced
  bool open_create_for_read_write(const std::string& path);  // likewise, read and write
  bool open_existing_for_reading(const std::string& path);
  bool is_open() const { return stream.is_open(); }
  const std::string& path() const { return file_path; }

  void write_record(const RecordWriter& record, std::ostream& console);
  // The next record; false at a clean end of file (no byte left).
  bool read_record(RecordReader& record, std::ostream& console);
  // The next record, which must be there: the end of the file stops the run
  // with "is missing: the file ends before it", naming the record's kind and
  // number and the file on console.
  RecordReader read_required_record(std::string_view kind, std::ostream& console);
  void rewind();
  void close();
  void close_and_delete();
  long records_read() const { return record_count; }

 private:
  bool open(const std::string& path, std::ios::openmode mode);
  [[noreturn]] void damaged(const char* what, std::ostream& console) const;

  std::fstream stream;
  std::string file_path;
  long record_count = 0;  // records read since the last rewind
};

// Writes one record through its field list: fields(writer, args...).
template <typename Fields, typename... Args>
void write_record_fields(RecordFile& file, std::ostream& console, const Fields& fields, const Args&... args) {
  RecordWriter out;
  fields(out, args...);
  file.write_record(out, console);
}

// Reads the next record through its field list: fields(reader, args...),
// then every byte must have been taken. False, with nothing read, at the end
// of the file.
template <typename Fields, typename... Args>
[[nodiscard]] bool read_record_fields(RecordFile& file, std::ostream& console, const Fields& fields, Args&&... args) {
  RecordReader in;
  if (!file.read_record(in, console)) return false;
  fields(in, std::forward<Args>(args)...);
  in.finish();
  return true;
}

// The same for a record that must be there (read_required_record).
template <typename Fields, typename... Args>
void read_required_record_fields(RecordFile& file, std::string_view kind, std::ostream& console, const Fields& fields,
                                 Args&&... args) {
  RecordReader in = file.read_required_record(kind, console);
  fields(in, std::forward<Args>(args)...);
  in.finish();
}
