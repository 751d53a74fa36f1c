#pragma once
// Sequential binary record files. Each record is framed as sequential
// unformatted files commonly are: a 4-byte little-endian length, the payload
// (32-bit integers and 64-bit reals back to back, in the order the record
// lists them, arrays first index fastest), and the same length again.
//
// Every damaged record is a fatal stop with a console message that names the
// file and the record number: a short read, a trailer that differs from the
// header, or a payload of another size than its reader takes.
#include <cstdint>
#include <fstream>
#include <type_traits>
#include <string>
#include <vector>

#include "util/matrix.h"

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

 private:
  std::vector<unsigned char> payload;
};

// The payload of one record, taken field by field. Taking more than the
// record holds, or leaving bytes untaken at finish(), is a fatal stop.
class RecordReader {
 public:
  RecordReader() = default;
  RecordReader(std::vector<unsigned char> payload, std::string file, long record_number)
      : payload(std::move(payload)), file(std::move(file)), record_number(record_number) {}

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

 private:
  void take(void* out, std::size_t n);
  [[noreturn]] void size_mismatch() const;

  std::vector<unsigned char> payload;
  std::size_t position = 0;
  std::string file;
  long record_number = 0;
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

  void write_record(const RecordWriter& record);
  // The next record; false at a clean end of file (no byte left).
  bool read_record(RecordReader& record);
  void rewind();
  void close();
  void close_and_delete();
  long records_read() const { return record_count; }

 private:
  bool open(const std::string& path, std::ios::openmode mode);
  [[noreturn]] void damaged(const char* what) const;

  std::fstream stream;
  std::string file_path;
  long record_count = 0;  // records read since the last rewind
};
