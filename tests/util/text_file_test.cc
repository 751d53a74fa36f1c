/*
 * Pins down how lines of text become fixed-width records and how files are opened, rewound and
 * deleted. A line comes back from a stream as exactly 256 characters, and the number of records
 * read is kept per stream and starts again on a rewind or a new opening. String streams serve
 * where only the reading matters, and a scratch directory where a real path is needed. A file that
 * cannot be opened is expected to give false, while console input that runs out is expected to
 * throw.
 */
#include "util/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "support/text_files.h"
#include "util/fatal_stop.h"

namespace {

namespace fs = std::filesystem;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(ReadTextRecord, CutsDropsCarriageReturnsBlanksTabsAndPads) {
  struct Case {
    const char* what;
    std::string line;
    std::string record;
  };
  // The x part fills the record exactly and the y part is the surplus, so a single y in the result
  // would show a cut at the wrong place.
  const std::string long_line = std::string(256, 'x') + std::string(44, 'y');
  // The expected records are all 256 long: the tab case turns 6 characters into 6, with one blank
  // for each tab and no tab stops, and 250 blanks follow.
  const Case cases[] = {
      {"a short line is padded", "abc", "abc" + blanks(253)},
      {"an empty line is all blanks", "", blanks(256)},
      {"a 300-character line is cut to 256", long_line, std::string(256, 'x')},
      {"a cut line loses its carriage return too", long_line + "\r", std::string(256, 'x')},
      {"a trailing carriage return is dropped", "a b\r", "a b" + blanks(253)},
      {"a carriage return inside the line stays", "a\rb", "a\rb" + blanks(253)},
      {"a tab counts as one blank", "1\t2\t\t3", "1 2  3" + blanks(250)},
      {"exactly 256 characters", std::string(255, 'z') + "!", std::string(255, 'z') + "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second line has no newline of its own, so this also shows that a last line ended by the
    // end of the input still counts as a record.
    std::istringstream in(c.line + "\nnext");
    std::string record;
    ASSERT_TRUE(read_text_record(in, record));
    EXPECT_EQ(record, c.record);
    // The cut-off rest is not a record of its own.
    ASSERT_TRUE(read_text_record(in, record));
    EXPECT_EQ(record, "next" + blanks(252));
    EXPECT_FALSE(read_text_record(in, record));
  }
}

TEST(ReadTextRecord, EndOfFileAfterTheLastNewline) {
  // The final newline ends the record "one" and does not begin an empty one, so the second read
  // fails.
  std::istringstream in("one\r\n");
  std::string record;
  ASSERT_TRUE(read_text_record(in, record));
  EXPECT_EQ(record, "one" + blanks(253));
  EXPECT_FALSE(read_text_record(in, record));
  std::istringstream empty("");
  EXPECT_FALSE(read_text_record(empty, record));
}

TEST(TextRecordsRead, CountsTheRecordsOfEachStream) {
  // The reads of the two streams are interleaved below, so a single count shared by all streams
  // would give 3 where 2 is expected for the first.
  std::istringstream a("1\n2\n3\n"), b("x\n");
  std::string record;
  EXPECT_EQ(text_records_read(a), 0);
  ASSERT_TRUE(read_text_record(a, record));
  ASSERT_TRUE(read_text_record(b, record));
  ASSERT_TRUE(read_text_record(a, record));
  EXPECT_EQ(text_records_read(a), 2);
  EXPECT_EQ(text_records_read(b), 1);
  ASSERT_TRUE(read_text_record(a, record));
  EXPECT_FALSE(read_text_record(a, record));
  EXPECT_EQ(text_records_read(a), 3) << "the end of the file is no record";
}

TEST(TextHelpers, TrimAndPad) {
  EXPECT_EQ(trim_trailing_blanks("  name.txt   "), "  name.txt");
  EXPECT_EQ(trim_trailing_blanks(blanks(256)), "");
  EXPECT_EQ(trim_trailing_blanks(""), "");
  // Padding also cuts: the result has the asked length whether the text is shorter or longer.
  EXPECT_EQ(pad_to("ab", 4), "ab  ");
  EXPECT_EQ(pad_to("abcdef", 4), "abcd");
  EXPECT_EQ(pad_to("", 0), "");
}

TEST(WholeCharacterLength, ACutNeverEndsInsideAUtf8Character) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t n;
    std::size_t length;
  };
  // The length is in bytes and steps back only when the cut would split a character. In the Q1_
  // case the prefix takes 3 bytes and each letter 2, so characters end at 5, 7 and 9, and a cut at
  // 8 falls back to 7. A byte that merely looks like a continuation, after an ASCII letter or a
  // finished character, does not move the cut.
  const Case cases[] = {
      {"ASCII", "SWITZERLAND", 8, 8},
      {"shorter than n", "ZUG", 8, 3},
      {"a two-byte character across the cut", "Q1_\u0422\u0420\u0415\u0412", 8, 7},
      {"two-byte characters up to the cut", "\u00C4\u00C4\u00C4\u00C4\u00C4", 8, 8},
      {"a three-byte character across the cut", "ABCDEF\u20AC", 8, 6},
      {"its last byte at the cut", "ABCDEF\u20AC", 9, 9},
      {"a four-byte character across the cut", "ABCDE\U0001F600", 6, 5},
      {"Latin-1 bytes are cut at n", "ABCDEFG\xB5X", 7, 7},
      {"a stray continuation byte after a whole character", "ABCDE\u00C4\x80", 7, 7},
      {"nothing to keep", "\u00C4", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(whole_character_length(c.text, c.n), c.length);
  }
}

// The readers take ASCII or UTF-8 lines ended by LF or CR LF; the form of
// any other file is told from its first bytes, and the stream is left where
// it stood for the first record.
TEST(TextFormAhead, TellsTheFormsThatWouldBeMisreadFromTheFirstBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    TextForm form;
  };
  // Built with a count, since a NUL written inside a plain literal would end the text when it is
  // converted to a string.
  const std::string nul(1, '\0');
  // A CR counts as a line end only when more text follows it in the first line: one at the very
  // end, or one in a later line, leaves the form plain. A NUL, by contrast, is also found in a
  // later line, and the two UTF-16 marks win over the NULs behind them.
  const Case cases[] = {
      {"LF line ends", "TITLE = A;\nOPTIONS = B;\n", TextForm::plain},
      {"CR LF line ends", "TITLE = A;\r\nOPTIONS = B;\r\n", TextForm::plain},
      {"UTF-8 letters", "TITLE = \u00C4rger;\n", TextForm::plain},
      {"no bytes", "", TextForm::plain},
      {"one line ended by a CR alone", "TITLE = A;\r", TextForm::plain},
      {"a CR inside a later line", "TITLE = A;\nOPTIONS\r= B;\n", TextForm::plain},
      {"CR line ends", "TITLE = A;\rOPTIONS = B;\r", TextForm::cr_line_ends},
      {"CR line ends with a last LF", "TITLE = A;\rOPTIONS = B;\n", TextForm::cr_line_ends},
      {"UTF-16 little-endian", "\xFF\xFET" + nul + "I" + nul, TextForm::utf16_le},
      {"UTF-16 big-endian", "\xFE\xFF" + nul + "T" + nul + "I", TextForm::utf16_be},
      {"UTF-16 without its mark", "T" + nul + "I" + nul, TextForm::nul_bytes},
      {"a NUL in a later line", "TITLE = A;\nOPT" + nul + "IONS\n", TextForm::nul_bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One record is read first, so the form has to be told from the current position and not from
    // the start of the stream.
    std::istringstream in("skipped\n" + c.bytes);
    std::string record;
    ASSERT_TRUE(read_text_record(in, record));
    EXPECT_EQ(text_form_ahead(in), c.form);
    EXPECT_EQ(read_text_record(in, record), !c.bytes.empty()) << "read on from where the stream stood";
    // With no bytes left the read fails and leaves the record as it was, still starting with "ski"
    // from the skipped line.
    EXPECT_EQ(record.substr(0, 3), c.bytes.empty() ? "ski" : pad_to(c.bytes, 3));
    // Looking ahead adds nothing to the count: only the skipped line and the line read after it
    // are in it.
    EXPECT_EQ(text_records_read(in), c.bytes.empty() ? 1 : 2);
  }
}

TEST(VisibleBytes, ShowsEveryByteOutsidePrintableAsciiInHex) {
  EXPECT_EQ(visible_bytes("TITLE = a~;"), "TITLE = a~;");
  EXPECT_EQ(visible_bytes("\xEF\xBB\xBFTITLE"), "<EF><BB><BF>TITLE");
  // The explicit length 5 keeps the NUL and what follows it in the string.
  EXPECT_EQ(visible_bytes(std::string("A\0\r\t\x7F", 5)), "A<00><0D><09><7F>");
  EXPECT_EQ(visible_bytes("MNAM\u00C9S"), "MNAM<C3><89>S");
}

TEST(ResolveFileName, AsksOnTheConsoleUntilANameIsGiven) {
  // The empty line and the blank line are both refused, so the prompt is written three times
  // before the third line gives the name.
  std::istringstream console_in("\n   \nrun.out   \n");
  std::ostringstream console_out;
  EXPECT_EQ(resolve_file_name(blanks(256), 106, console_in, console_out), "run.out");
  const std::string prompt = "Please enter file name\n UNIT 106:";
  EXPECT_EQ(console_out.str(), prompt + prompt + prompt);

  std::istringstream unused("other\n");
  std::ostringstream silent;
  // A name that is already there loses its trailing blanks and is returned without a prompt.
  EXPECT_EQ(resolve_file_name("given.txt  ", 2, unused, silent), "given.txt");
  EXPECT_EQ(silent.str(), "");
}

TEST(ResolveFileName, EndOfConsoleInputStops) {
  // One empty answer, then the end of the input: asking again could never succeed, so the loop has
  // to stop with an error on the console stream and an exception.
  std::istringstream console_in("\n");
  std::ostringstream console_out;
  EXPECT_THROW(resolve_file_name("", 2, console_in, console_out), FatalStop);
  EXPECT_NE(console_out.str().find("ERROR"), std::string::npos) << console_out.str();
}

// GoogleTest builds a new fixture object for each test, so each one has its own ScratchDirectory
// member.
class TextFileTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return scratch.path(name); }

  ScratchDirectory scratch;
};

TEST_F(TextFileTest, WritesReplacesRewindsAndReads) {
  const std::string file = path("report.txt");
  // The old content is longer than the new, so anything left over from it would turn up as extra
  // lines in the read below.
  write_text(file, "a much longer older content\nsecond old line\n");
  TextFile out;
  ASSERT_TRUE(out.open_replace_for_writing(file));
  out.io() << " first\n second\n";
  out.close();

  TextFile in;
  ASSERT_TRUE(in.open_existing_for_reading(file));
  EXPECT_EQ(in.path(), file);
  std::string record;
  std::vector<std::string> lines;
  while (read_text_record(in.io(), record)) lines.push_back(trim_trailing_blanks(record));
  EXPECT_EQ(lines, (std::vector<std::string>{" first", " second"}));
  EXPECT_EQ(text_records_read(in.io()), 2);
  in.rewind();  // after the end of the file, back to its first line
  ASSERT_TRUE(read_text_record(in.io(), record));
  EXPECT_EQ(trim_trailing_blanks(record), " first");
  EXPECT_EQ(text_records_read(in.io()), 1) << "lines count again from the rewind";
  // Opened again without closing first: the same object takes the file anew and its count returns
  // to 0.
  ASSERT_TRUE(in.open_existing_for_reading(file));
  EXPECT_EQ(text_records_read(in.io()), 0);
}

// Editors on some systems begin a UTF-8 file with a byte-order mark; only
// one at the very start is skipped, on opening and on every rewind.
TEST_F(TextFileTest, AByteOrderMarkAtTheStartIsSkipped) {
  const std::string kMark = "\xEF\xBB\xBF";
  const struct {
    const char* what;
    std::string text;
    std::string first;  // the first line, none when empty
  } cases[] = {
      {"a mark before the first line", kMark + "TITLE = x\nOPTIONS\n", "TITLE = x"},
      {"no mark", "TITLE = x\n", "TITLE = x"},
      {"a mark alone", kMark, ""},
      {"a mark later in the line", "TITLE" + kMark + "\n", "TITLE" + kMark},
      {"a second mark", kMark + kMark + "TITLE\n", kMark + "TITLE"},
      {"the first two bytes of a mark", "\xEF\xBBTITLE\n", "\xEF\xBBTITLE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(path("spec.inp"), c.text);
    TextFile in;
    ASSERT_TRUE(in.open_existing_for_reading(path("spec.inp")));
    // The first pass reads after the opening, the second after a rewind, which must skip the mark
    // again instead of returning to byte 0.
    for (int pass = 1; pass <= 2; ++pass) {
      SCOPED_TRACE(pass);
      std::string record;
      // The record is new in each pass, so for a file holding only the mark the failed read leaves
      // it empty, as the next check expects.
      EXPECT_EQ(read_text_record(in.io(), record), !c.first.empty());
      EXPECT_EQ(trim_trailing_blanks(record), c.first);
      in.rewind();
    }
  }
}

TEST_F(TextFileTest, MissingFilesAndDirectoriesAreNotOpened) {
  TextFile in;
  EXPECT_FALSE(in.open_existing_for_reading(path("missing.txt")));
  EXPECT_FALSE(in.is_open());
  // A failed opening for reading must not leave a new file behind.
  EXPECT_FALSE(fs::exists(path("missing.txt")));
  // The system itself lets a directory be opened read-only on Linux, so a false result needs more
  // than a successful open.
  EXPECT_FALSE(in.open_existing_for_reading(scratch.dir().string()));
  TextFile out;
  EXPECT_FALSE(out.open_replace_for_writing(path("no/such/dir/out.txt")));
}

// Names the system refuses: each is a file that cannot be opened, never an
// exception out of the file layer.
TEST_F(TextFileTest, NamesTheSystemRefusesAreNotOpened) {
  // The link targets are relative to the directory the links stand in, so each link leads to the
  // other and resolving either never ends at a file.
  fs::create_symlink("loop_b", path("loop_a"));
  fs::create_symlink("loop_a", path("loop_b"));
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"a name longer than the file system allows", path("") + std::string(300, 'a') + ".inp"},
      {"a loop of links", path("loop_a")},
      {"a name below a loop of links", path("loop_a") + "/x.inp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextFile in;
    EXPECT_FALSE(in.open_existing_for_reading(c.name));
    EXPECT_FALSE(in.is_open());
    TextFile out;
    EXPECT_FALSE(out.open_replace_for_writing(c.name + "/out.txt"));
  }
  // A directory that cannot be searched; the superuser searches every one.
  if (::geteuid() == 0) return;
  fs::create_directory(path("locked"));
  { std::ofstream(path("locked/x.inp")) << "x\n"; }
  fs::permissions(path("locked"), fs::perms::none);
  TextFile in;
  // An EXPECT lets the test go on after a failure, so the permissions below are restored either
  // way.
  EXPECT_FALSE(in.open_existing_for_reading(path("locked/x.inp")));
  // Without its permissions back, the directory could not be emptied by an ordinary user.
  fs::permissions(path("locked"), fs::perms::owner_all);
}

TEST_F(TextFileTest, CloseAndDeleteRemovesOnlyAnOpenFile) {
  const std::string file = path("scratch.txt");
  TextFile scratch;
  ASSERT_TRUE(scratch.open_replace_for_writing(file));
  scratch.io() << "x\n";
  scratch.close_and_delete();
  EXPECT_FALSE(fs::exists(file));

  const std::string kept = path("kept.txt");
  { write_text(kept, "keep\n"); }
  TextFile other;
  ASSERT_TRUE(other.open_existing_for_reading(kept));
  other.close();
  // After the plain close there is no open file to delete, so this call must leave the path it
  // once held alone.
  other.close_and_delete();
  EXPECT_TRUE(fs::exists(kept));
}

TEST(NullStream, SwallowsEverythingAndStaysGood) {
  std::ostream& sink = null_stream();
  sink << "text " << 1.5 << ' ' << 42 << std::endl;
  sink.write("abc", 3);
  EXPECT_TRUE(sink.good());
  // Each call returns the same stream object, so its address can be compared.
  EXPECT_EQ(&null_stream(), &sink);
}

TEST(NullStream, IsTheOnlyStreamThatDiscards) {
  std::ostringstream text;
  // The test for discarding has to look at the buffer, since this stream has another address than
  // the null stream but shares its buffer.
  std::ostream other(null_stream().rdbuf());  // a stream on the null stream's buffer writes nowhere either
  EXPECT_TRUE(discards(null_stream()));
  EXPECT_TRUE(discards(other));
  EXPECT_FALSE(discards(text));
  EXPECT_FALSE(discards(std::cout));
}

}  // namespace
