#pragma once
// Text records and text files of the run.
//
// A text record is one line of at most 256 characters: a longer line is cut
// there, a trailing carriage return is dropped and a tab counts as a blank,
// so files written on other systems read the same. Records are returned
// padded with blanks to 256 characters, so column tests read like the
// layouts that define them.
#include <fstream>
#include <iosfwd>
#include <ostream>
#include <string>
#include <string_view>

inline constexpr int kRecordLength = 256;

// Reads the next line as a record; false at end of file.
bool read_text_record(std::istream& in, std::string& record);

// The number of records read_text_record has read from the stream, so the
// line number of the last one; messages about the specification file name
// its lines by it. A TextFile starts it again at 0 when it opens or rewinds.
long text_records_read(std::istream& in);

// The name with its trailing blanks removed, as a file is opened.
std::string trim_trailing_blanks(const std::string& name);

// Blank-pads (or cuts) a text to exactly n characters.
std::string pad_to(const std::string& text, std::size_t n);

// The length of the longest start of text that has at most n bytes and ends
// between two UTF-8 characters: a cut there never leaves part of a
// character. Bytes that are not UTF-8 (Latin-1, for instance) are cut at n.
std::size_t whole_character_length(std::string_view text, std::size_t n);

// What the bytes ahead of a text stream show of its file: the text readers
// take ASCII or UTF-8 text whose lines end in LF or CR LF. utf16_le and
// utf16_be: a UTF-16 byte-order mark (FF FE, FE FF) comes first; nul_bytes:
// a NUL byte, which no such text holds (UTF-16 without its mark, or a file
// that is not text); cr_line_ends: the first line ends in a CR alone, as
// old Mac OS editors wrote lines.
enum class TextForm { plain, utf16_le, utf16_be, nul_bytes, cr_line_ends };

// The form seen in at most the next 64 KiB of in, which is left where it
// stood; plain when the stream cannot be read ahead.
TextForm text_form_ahead(std::istream& in);

// The text with every byte outside printable ASCII (blank to "~") written
// as <XX>, two hex digits, so that a message shows bytes the eye misses: a
// byte-order mark, a NUL, a CR, part of a UTF-8 letter.
std::string visible_bytes(std::string_view text);

// Asks on the console for a name while the given one is empty:
// "Please enter file name", then " UNIT " with the unit number and a colon,
// the answer typed on that line. End of console input is an input error and
// stops the run.
std::string resolve_file_name(const std::string& name, int unit, std::istream& console_in,
                              std::ostream& console_out);

// A text file opened on a unit. Opening never throws: open_* return false
// when the file cannot be opened and the caller writes its own message.
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // A UTF-8 byte-order mark at the start of the file (some editors write
  // one) is skipped, here and by rewind: the first line reads as typed.
  bool open_existing_for_reading(const std::string& path);
  bool open_replace_for_writing(const std::string& path);  // created, or written from its start
  bool is_open() const { return stream.is_open(); }
  const std::string& path() const { return file_path; }

  std::fstream& io() { return stream; }
  void rewind();
  void close();
  void close_and_delete();

 private:
  std::fstream stream;
  std::string file_path;
  std::streamoff first_line_at = 0;  // past a byte-order mark
};

// A stream that discards everything: the sink handed to routines that are to
// print nothing. It never creates a file.
std::ostream& null_stream();

// True when out is null_stream(): a writer may skip making text that no one
// reads.
bool discards(const std::ostream& out);
