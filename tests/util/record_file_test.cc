/*
 * Writes record files, reads them back and damages them to check the format and the failure paths.
 * A RecordWriter gathers fields, RecordFile frames them as one record on disk, and a RecordReader
 * hands them back in the order they were put; finish() then demands that nothing is left over. A
 * clean end of file is a false return, while damage or a size mismatch writes a message to the
 * given console and throws FatalStop. The fixture holds the scratch directory and that console,
 * which its helpers share. The field list tests drive both directions from one description.
 */
#include "util/record_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "support/text_files.h"
#include "util/fatal_stop.h"
#include "util/matrix.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own: the tests of a folder may run
// in parallel processes.
class RecordFileTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return scratch.path(name); }

  // Bypasses RecordFile so that a test can store bytes no writer would produce. Truncation lets
  // one name serve several cases without leftovers from a longer file.
  static void put_file_bytes(const std::string& file, const std::vector<unsigned char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Two records: (7, 2.5, -0.0) and the lagged array below, then an int.
  void write_sample(RecordFile& file) {
    // This record has 4 + 8 + 8 = 20 payload bytes and the second 8 * 8 + 4 = 68. With two 4-byte
    // length words each they fill 28 + 76 = 104 bytes, which the damage test counts on.
    RecordWriter first;
    first.put_int(7);
    first.put_double(2.5);
    first.put_double(-0.0);
    file.write_record(first, given_console);
    RecordWriter second;
    second.put_array(sample_lagged());
    second.put_int(-3);
    file.write_record(second, given_console);
  }
  static LaggedArray sample_lagged() {
    LaggedArray a(1, 2, 2);
    // Each element encodes its own indices, for example a(1, 2, 1) = 121.125, so a swapped order
    // shows up. The fraction 0.125 is exact in binary and allows exact comparison.
    for (int k = 0; k <= 1; ++k)
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) a(k, i, j) = 100.0 * k + 10.0 * i + j + 0.125;
    return a;
  }
  // Writes the two sample records to file and opens it for reading.
  void open_sample_file(const std::string& file, RecordFile& in) {
    {
      // The inner scope ends the writer's life, and so its hold on the file, before the file is
      // opened for reading.
      RecordFile out;
      ASSERT_TRUE(out.open_create_for_writing(file));
      write_sample(out);
    }
    ASSERT_TRUE(in.open_existing_for_reading(file));
  }
  // Expects the file to stand at its first record and to hold just the two sample records; it
  // leaves the file at its clean end. A failed ASSERT leaves this helper but not the test that
  // called it.
  void read_sample(RecordFile& file) {
    RecordReader record;
    ASSERT_TRUE(file.read_record(record, given_console));
    EXPECT_EQ(record.size(), 4u + 8u + 8u);
    EXPECT_EQ(record.get_int(), 7);
    EXPECT_EQ(record.get_double(), 2.5);
    const double negative_zero = record.get_double();
    // -0.0 == 0.0 is true, so the sign bit is checked separately to show that the bits came back
    // unchanged.
    EXPECT_TRUE(negative_zero == 0.0 && std::signbit(negative_zero));
    record.finish();
    ASSERT_TRUE(file.read_record(record, given_console));
    // The array must have its shape before the call, because the reader takes as many values as
    // the array holds.
    LaggedArray a(1, 2, 2);
    record.get_array(a);
    EXPECT_EQ(a, sample_lagged());
    EXPECT_EQ(record.get_int(), -3);
    EXPECT_EQ(record.remaining(), 0u);
    record.finish();
    EXPECT_FALSE(file.read_record(record, given_console));
  }

  // Runs what must stop the run and returns what it wrote to the console it
  // was given; the program's own console must stay silent.
  template <typename F>
  std::string console_of_stop(F action) {
    // Drops text from an earlier stop, so the result belongs to this action alone.
    given_console.str("");
    ::testing::internal::CaptureStdout();
    // EXPECT carries on when nothing is thrown, so the capture of standard output is still ended
    // by the next line.
    EXPECT_THROW(action(), FatalStop);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "a stop wrote past the console it was given";
    return given_console.str();
  }

  ScratchDirectory scratch;
  std::ostringstream given_console;
};

TEST_F(RecordFileTest, FramesEachRecordWithItsLengthTwice) {
  const std::string file = path("framing.bin");
  {
    RecordFile out;
    ASSERT_TRUE(out.open_create_for_writing(file));
    RecordWriter record;
    // Four different bytes reveal the byte order: the file must hold 4, 3, 2, 1. The double
    // follows at once without padding, which is why the length is 12 and not 16.
    record.put_int(0x01020304);
    record.put_double(1.0);
    out.write_record(record, given_console);
  }
  // 12 = 4 + 8, little-endian, around the int and the IEEE double 1.0.
  const std::vector<unsigned char> expected = {12, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 12, 0, 0, 0};
  EXPECT_EQ(file_bytes(file), expected);
}

TEST_F(RecordFileTest, ReadsBackWhatWasWrittenAndRewinds) {
  const std::string file = path("written.bin");
  {
    RecordFile out;
    ASSERT_TRUE(out.open_create_for_writing(file));
    write_sample(out);
  }
  RecordFile in;
  ASSERT_TRUE(in.open_existing_for_reading(file));
  read_sample(in);
  // The attempt that met the end of the file is not counted as a record.
  EXPECT_EQ(in.records_read(), 2);
  RecordReader record;
  EXPECT_FALSE(in.read_record(record, given_console));  // the end stays a clean end
  // Rewinding also clears the end state and the record count, so the whole file can be read a
  // second time.
  in.rewind();
  EXPECT_EQ(in.records_read(), 0);
  read_sample(in);
}

TEST_F(RecordFileTest, ReadWriteFileIsCreatedWrittenRewoundAndRead) {
  const std::string file = path("scratch.bin");
  write_text(file, "an older file of the same name");
  RecordFile scratch;
  ASSERT_TRUE(scratch.open_create_for_read_write(file));
  RecordReader record;
  EXPECT_FALSE(scratch.read_record(record, given_console));  // the older content is gone
  write_sample(scratch);
  // Writing leaves the file positioned behind the new records; reading them needs the rewind
  // first.
  scratch.rewind();
  read_sample(scratch);
  // After a clean end the file takes further records at its end.
  RecordWriter third;
  third.put_int(99);
  scratch.write_record(third, given_console);
  scratch.rewind();
  // The first two reads pass over the sample records; the third reaches the 99.
  ASSERT_TRUE(scratch.read_record(record, given_console));
  ASSERT_TRUE(scratch.read_record(record, given_console));
  ASSERT_TRUE(scratch.read_record(record, given_console));
  EXPECT_EQ(record.get_int(), 99);
  EXPECT_FALSE(scratch.read_record(record, given_console));
}

TEST_F(RecordFileTest, EmptyRecordsAndEmptyArraysRoundTrip) {
  const std::string file = path("empty.bin");
  RecordFile scratch;
  ASSERT_TRUE(scratch.open_create_for_read_write(file));
  RecordWriter empty;
  empty.put_array(Vector());
  empty.put_array(IntVector());
  scratch.write_record(empty, given_console);
  scratch.rewind();
  RecordReader record;
  // An empty record still has its two length words, both 0, so it must read as a record and not be
  // taken for the end of the file.
  ASSERT_TRUE(scratch.read_record(record, given_console));
  EXPECT_EQ(record.size(), 0u);
  Vector none;
  IntVector no_ints;
  record.get_array(none);
  record.get_array(no_ints);
  record.finish();
  EXPECT_FALSE(scratch.read_record(record, given_console));
}

TEST_F(RecordFileTest, IntegerArraysKeepTheirOrder) {
  const std::string file = path("ints.bin");
  IntMatrix m(2, 3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 2; ++i) m(i, j) = 10 * i + j;
  // Replaces the 23 in the last place with the smallest int, so that the extreme bit pattern is
  // carried as well.
  m(2, 3) = std::numeric_limits<int>::min();
  RecordFile scratch;
  ASSERT_TRUE(scratch.open_create_for_read_write(file));
  RecordWriter writer;
  writer.put_array(m);
  scratch.write_record(writer, given_console);
  scratch.rewind();
  RecordReader record;
  ASSERT_TRUE(scratch.read_record(record, given_console));
  EXPECT_EQ(record.get_int(), 11);  // first index fastest
  EXPECT_EQ(record.get_int(), 21);
  // Four ints of the record are still unread. Leaving them is allowed, because leftovers are
  // checked by finish(), which is not called here.
  scratch.rewind();
  ASSERT_TRUE(scratch.read_record(record, given_console));
  IntMatrix back(2, 3);
  record.get_array(back);
  record.finish();
  EXPECT_EQ(back, m);
}

TEST_F(RecordFileTest, MissingFileIsNotOpened) {
  RecordFile in;
  EXPECT_FALSE(in.open_existing_for_reading(path("missing.bin")));
  EXPECT_FALSE(in.is_open());
  // A folder is refused like a missing file.
  EXPECT_FALSE(in.open_existing_for_reading(scratch.dir().string()));
  // The failed open must not have created the file it was looking for.
  EXPECT_FALSE(fs::exists(path("missing.bin")));
}

TEST_F(RecordFileTest, NamesTheSystemRefusesAreNotOpened) {
  fs::create_symlink("loop_b", path("loop_a"));
  fs::create_symlink("loop_a", path("loop_b"));
  // The names are one far longer than common file systems accept, a link loop, and a path through
  // that loop. Each must give a plain false; an escaping exception would fail the test.
  for (const std::string& name : {path("") + std::string(300, 'b') + ".stv", path("loop_a"), path("loop_a") + "/x.stv"}) {
    // Shows at most the last 40 characters, enough to tell the names apart.
    SCOPED_TRACE(name.substr(name.size() > 40 ? name.size() - 40 : 0));
    RecordFile in;
    EXPECT_FALSE(in.open_existing_for_reading(name));
    EXPECT_FALSE(in.is_open());
  }
}

TEST_F(RecordFileTest, DamagedFilesStopWithFileAndRecordNamed) {
  const std::string good = path("good.bin");
  {
    RecordFile out;
    ASSERT_TRUE(out.open_create_for_writing(good));
    write_sample(out);
  }
  const std::vector<unsigned char> bytes = file_bytes(good);
  // Header, payload and trailer of the first record: 28 bytes, so the second record's header
  // starts at index 28.
  const std::size_t first_record = 4 + 20 + 4;
  struct Damage {
    const char* what;
    std::vector<unsigned char> bytes;
    long record;
    const char* message;
  };
  std::vector<unsigned char> trailer = bytes;
  // Index 28 + 4 + 68 = 100 is the low byte of the trailer; flipping its lowest bit turns 68 into
  // 69, which no longer matches the header.
  trailer[first_record + 4 + 64 + 4] ^= 0x01;  // the second record's trailer
  std::vector<unsigned char> header = bytes;
  // This is the high byte of the little-endian length, which becomes 0x7F000044 = 2130706500 in a
  // file of 104 bytes.
  header[first_record + 3] = 0x7F;  // a length far beyond the file
  std::vector<unsigned char> garbage = bytes;
  std::memset(garbage.data(), 0xFF, 4);
  // Cutting 20 bytes leaves 84, so 52 of the second record's 68 payload bytes remain. A length
  // larger than the rest of the file is reported in the same way as a real cut.
  const Damage cases[] = {
      {"trailer differs from the header", trailer, 2, "damaged length"},
      {"cut inside the payload", std::vector<unsigned char>(bytes.begin(), bytes.end() - 20), 2, "cut short"},
      {"cut inside the trailer", std::vector<unsigned char>(bytes.begin(), bytes.end() - 2), 2, "cut short"},
      {"cut inside the header", std::vector<unsigned char>(bytes.begin(), bytes.begin() + first_record + 3), 2,
       "cut short"},
      {"a huge length word", header, 2, "cut short"},
      {"a garbage first length", garbage, 1, "cut short"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("damaged.bin");
    put_file_bytes(file, c.bytes);
    RecordFile in;
    ASSERT_TRUE(in.open_existing_for_reading(file));
    RecordReader record;
    // Damage in the second record must not keep the first from being read.
    if (c.record == 2) {
      ASSERT_TRUE(in.read_record(record, given_console));
    }
    const std::string console = console_of_stop([&] { (void)in.read_record(record, given_console); });
    EXPECT_NE(console.find("record " + std::to_string(c.record) + " of file " + file), std::string::npos) << console;
    EXPECT_NE(console.find(c.message), std::string::npos) << console;
  }
}

TEST_F(RecordFileTest, ReaderTakingMoreOrLessThanTheRecordStops) {
  const std::string file = path("sizes.bin");
  {
    RecordFile out;
    ASSERT_TRUE(out.open_create_for_writing(file));
    write_sample(out);
  }
  RecordFile in;
  ASSERT_TRUE(in.open_existing_for_reading(file));
  RecordReader record;
  ASSERT_TRUE(in.read_record(record, given_console));
  // These three reads use up 4 + 8 + 8 = 20 bytes, so the further int asks for bytes beyond the
  // record.
  record.get_int();
  record.get_double();
  record.get_double();
  std::string console = console_of_stop([&] { record.get_int(); });
  EXPECT_NE(console.find("record 1 of file " + file), std::string::npos) << console;
  EXPECT_NE(console.find("20 bytes"), std::string::npos) << console;

  // A stop while taking fields leaves the file usable: the next record can still be read.
  ASSERT_TRUE(in.read_record(record, given_console));
  // Lags 0 to 2 of a 2 x 2 array need 12 * 8 = 96 bytes, more than the 68 in the record.
  LaggedArray too_many_lags(2, 2, 2);
  console = console_of_stop([&] { record.get_array(too_many_lags); });
  EXPECT_NE(console.find("record 2 of file " + file), std::string::npos) << console;

  in.rewind();
  ASSERT_TRUE(in.read_record(record, given_console));
  // Takes 4 of the 20 bytes; the 16 left over make finish() stop.
  record.get_int();
  console = console_of_stop([&] { record.finish(); });
  EXPECT_NE(console.find("record 1 of file " + file), std::string::npos) << console;
}

// One field list of every kind of field, walked both ways.
struct SampleFields {
  std::array<int, 2> flags{};
  double F = 0.0;
  IntVector codes;
  Matrix3 none;      // (0, 2, 2): no element
  LaggedArray lags;  // written from an array holding more lags
};
// f is the writing or the reading side, r the struct and L the highest lag to carry. Sharing one
// list keeps the field order equal in both directions. Arrays of variable size are given their
// dimensions here, because the file stores none.
constexpr auto sample_fields = [](auto& f, auto& r, int L) {
  f.field(r.flags);
  f.field(r.F);
  f.field(r.codes, 3);
  f.field(r.none, 0, 2, 2);
  f.field(r.lags, L, 2, 2);
};

TEST_F(RecordFileTest, AFieldListWritesAndReadsTheSameFieldsAndOnlyTheLagsNamed) {
  const std::string file = path("fields.bin");
  // lags holds lags 0 to 2, but the record is written with L = 1, so the values of lag 2 must not
  // reach the file.
  SampleFields written{{4, -5}, 0.25, IntVector(3, 0), Matrix3(), LaggedArray(2, 2, 2)};
  for (int i = 1; i <= 3; ++i) written.codes(i) = 10 * i;
  for (int k = 0; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) written.lags(k, i, j) = 100.0 * k + 10.0 * i + j;
  {
    RecordFile out;
    ASSERT_TRUE(out.open_create_for_writing(file));
    write_record_fields(out, given_console, sample_fields, written, 1);
  }
  RecordFile in;
  ASSERT_TRUE(in.open_existing_for_reading(file));
  RecordReader raw;
  ASSERT_TRUE(in.read_record(raw, given_console));
  // 2 + 3 ints, one double, lags 0 and 1 of 2 x 2, lag fastest.
  EXPECT_EQ(raw.size(), 5u * 4u + 8u + 8u * 8u);
  // Moves past flags, F and codes. They lie as two ints, a double and three ints, so what counts
  // here is the 5 * 4 + 8 = 28 bytes skipped, not the values returned.
  for (int skip = 0; skip < 5; ++skip) raw.get_int();
  raw.get_double();
  // The lags follow at once, since the empty array adds no bytes: lag 0 and lag 1 of element (1,
  // 1), then lag 0 of (2, 1).
  EXPECT_EQ(raw.get_double(), 11.0);
  EXPECT_EQ(raw.get_double(), 111.0);
  EXPECT_EQ(raw.get_double(), 21.0);
  in.rewind();
  SampleFields read;
  ASSERT_TRUE(read_record_fields(in, given_console, sample_fields, read, 1));
  EXPECT_EQ(read.flags, written.flags);
  EXPECT_EQ(read.F, written.F);
  EXPECT_EQ(read.codes, written.codes);
  // The shape 0 x 2 x 2 comes from the field list; the array that was written had been
  // default-constructed.
  EXPECT_EQ(read.none.dim1(), 0);
  EXPECT_EQ(read.none.dim2(), 2);
  // The array read has one lag fewer than the one written, so the two are compared element by
  // element over the lags they share.
  ASSERT_EQ(read.lags.max_lag(), 1);
  for (int k = 0; k <= 1; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) EXPECT_EQ(read.lags(k, i, j), written.lags(k, i, j));
  EXPECT_FALSE(read_record_fields(in, given_console, sample_fields, read, 1));
  in.rewind();
  // With L = 2 the list asks for 20 + 8 + 96 = 124 bytes from a record of 92, which must stop.
  const std::string console =
      console_of_stop([&] { (void)read_record_fields(in, given_console, sample_fields, read, 2); });
  EXPECT_NE(console.find("record 1 of file " + file), std::string::npos) << console;
}

TEST_F(RecordFileTest, ARequiredRecordPastTheEndStopsNamingItsKindNumberAndFile) {
  const std::string file = path("required.bin");
  RecordFile in;
  open_sample_file(file, in);
  std::ostringstream console;
  (void)in.read_required_record("sample", console);
  (void)in.read_required_record("sample", console);
  // Where read_record would return false at the end of the file, the required form stops. The
  // number in the message is that of the record asked for, 3 after two good reads.
  EXPECT_THROW((void)in.read_required_record("sample", console), FatalStop);
  EXPECT_EQ(console.str(), " ERROR: sample record 3 of file " + file + " is missing: the file ends before it\n");
}

TEST_F(RecordFileTest, AFailedWriteStops) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  RecordFile out;
  // On Linux this device opens normally and fails each write as if the disk were full.
  ASSERT_TRUE(out.open_create_for_writing("/dev/full"));
  RecordWriter record;
  record.put_double(1.0);
  // The framed record is only 16 bytes and would fit in a stream buffer, so write_record must push
  // it to the system for the failure to appear in this call.
  const std::string console = console_of_stop([&] { out.write_record(record, given_console); });
  EXPECT_NE(console.find("/dev/full"), std::string::npos) << console;
}

// A length word counts at most 2^32 - 1 bytes: a longer record (raw series
// of 2^29 = 536870912 values or more, which NT MV below 2^31 allows) would
// be framed with its length cut to 32 bits and written short. It is refused
// before a byte is written, the sizes and the file named.
TEST(RequireRecordLength, ARecordLongerThanItsLengthWordsCountIsRefused) {
  struct Case {
    const char* what;
    std::uint64_t bytes;
    bool refused;
  };
  // 536870911 values take 4294967288 bytes, 7 below the limit; one more value gives 4294967296, 1
  // above it. The check needs just the byte count, so no such record has to be built.
  const Case cases[] = {
      {"an empty record", 0, false},
      {"the raw series of 536870911 values", 8ull * 536870911, false},
      {"the most a length word counts", 4294967295ull, false},
      {"one byte more", 4294967296ull, true},
      {"the raw series of 536870912 values", 8ull * 536870912, true},
      {"the raw series of 600000000 values", 8ull * 600000000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream console;
    if (!c.refused) {
      EXPECT_NO_THROW(require_record_length(c.bytes, "x.srd", console));
      EXPECT_EQ(console.str(), "");
      continue;
    }
    EXPECT_THROW(require_record_length(c.bytes, "x.srd", console), FatalStop);
    EXPECT_EQ(console.str(), " ERROR: a record of " + std::to_string(c.bytes) +
                                 " bytes cannot be written to file x.srd: a record holds at most 4294967295 bytes, "
                                 "the most its 4-byte length words can count. Nothing of the record is written.\n");
  }
}

TEST_F(RecordFileTest, CloseAndDeleteRemovesOnlyAnOpenFile) {
  const std::string file = path("deleted.bin");
  RecordFile scratch;
  ASSERT_TRUE(scratch.open_create_for_read_write(file));
  scratch.close_and_delete();
  EXPECT_FALSE(fs::exists(file));
  const std::string kept = path("kept.bin");
  // These three bytes are no valid record, but opening succeeds because nothing is read yet.
  put_file_bytes(kept, {1, 2, 3});
  RecordFile other;
  ASSERT_TRUE(other.open_existing_for_reading(kept));
  other.close();
  other.close_and_delete();  // closed: not this file's owner any more
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
