#include "util/text_file.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "util/fatal_stop.h"

namespace {

// The slot of a stream's record count in the stream's own storage, so every
// reader of a stream shares one count without a wrapper around it.
int record_count_slot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

}  // namespace

bool read_text_record(std::istream& in, std::string& record) {
  std::string line;
  if (!std::getline(in, line)) return false;
  ++in.iword(record_count_slot());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  for (char& c : line)
    if (c == '\t') c = ' ';
  record = pad_to(line, kRecordLength);
  return true;
}

long text_records_read(std::istream& in) { return in.iword(record_count_slot()); }

std::string trim_trailing_blanks(const std::string& name) {
  const std::size_t last = name.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

std::string pad_to(const std::string& text, std::size_t n) {
  std::string out = text.substr(0, n);
  out.resize(n, ' ');
  return out;
}

std::size_t whole_character_length(std::string_view text, std::size_t n) {
  if (n >= text.size()) return text.size();
  const auto continues = [](unsigned char c) { return (c & 0xC0) == 0x80; };  // 10xxxxxx
  if (!continues(static_cast<unsigned char>(text[n]))) return n;
  // The character's lead byte stands at most three bytes back; 110xxxxx
  // leads two bytes, 1110xxxx three, 11110xxx four.
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(text[n - back]);
    if (continues(c)) continue;
    const std::size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    return back < length ? n - back : n;
  }
  return n;
}

TextForm text_form_ahead(std::istream& in) {
  constexpr std::streamsize kLookAhead = 64 * 1024;
  const std::streampos here = in.tellg();
  if (here < 0) return TextForm::plain;
  std::string ahead(static_cast<std::size_t>(kLookAhead), '\0');
  in.read(ahead.data(), kLookAhead);
  ahead.resize(static_cast<std::size_t>(in.gcount()));
  in.clear();
  in.seekg(here);
  if (ahead.rfind("\xFF\xFE", 0) == 0) return TextForm::utf16_le;
  if (ahead.rfind("\xFE\xFF", 0) == 0) return TextForm::utf16_be;
  if (ahead.find('\0') != std::string::npos) return TextForm::nul_bytes;
  // A CR that some other byte follows, before the first LF: a line read up
  // to its LF would hold the lines of the whole file.
  const std::size_t first_line_end = std::min(ahead.find('\n'), ahead.size());
  for (std::size_t i = 0; i + 1 < first_line_end; ++i)
    if (ahead[i] == '\r') return TextForm::cr_line_ends;
  return TextForm::plain;
}

std::string visible_bytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= ' ' && byte <= '~') {
      shown += c;
      continue;
    }
    shown += '<';
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0x0F];
    shown += '>';
  }
  return shown;
}

std::string resolve_file_name(const std::string& name, int unit, std::istream& console_in,
                              std::ostream& console_out) {
  std::string path = trim_trailing_blanks(name);
  while (path.empty()) {
    console_out << "Please enter file name" << '\n' << " UNIT " << unit << ":" << std::flush;
    std::string answer;
    if (!read_text_record(console_in, answer)) {
      const std::string line = " ERROR: end of input while reading a file name\n";
      console_out << '\n' << line << std::flush;
      throw FatalStop{line};
    }
    path = trim_trailing_blanks(answer);
  }
  return path;
}

bool TextFile::open_existing_for_reading(const std::string& path) {
  close();
  file_path = path;
  // A name the system refuses (too long, a loop of links, a directory that
  // cannot be searched) is a file that cannot be opened, as a missing one is.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  stream.open(path, std::ios::in);
  stream.iword(record_count_slot()) = 0;
  if (!stream.is_open()) return false;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  char start[kByteOrderMark.size()] = {};
  stream.read(start, static_cast<std::streamsize>(kByteOrderMark.size()));
  const bool marked = stream.gcount() == static_cast<std::streamsize>(kByteOrderMark.size()) &&
                      std::string_view(start, kByteOrderMark.size()) == kByteOrderMark;
  first_line_at = marked ? static_cast<std::streamoff>(kByteOrderMark.size()) : 0;
  stream.clear();
  stream.seekg(first_line_at);
  return true;
}

bool TextFile::open_replace_for_writing(const std::string& path) {
  close();
  file_path = path;
  first_line_at = 0;
  stream.open(path, std::ios::out | std::ios::trunc);
  return stream.is_open();
}

void TextFile::rewind() {
  stream.iword(record_count_slot()) = 0;
  stream.clear();
  // One file position serves reading and writing: the read position last.
  stream.seekp(0);
  stream.seekg(first_line_at);
}

void TextFile::close() {
  if (stream.is_open()) stream.close();
  stream.clear();
}

void TextFile::close_and_delete() {
  if (!stream.is_open()) return;
  close();
  std::error_code ignored;
  std::filesystem::remove(file_path, ignored);
}

namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

std::ostream& null_stream() {
  static NullBuffer buffer;
  static std::ostream sink(&buffer);
  return sink;
}

bool discards(const std::ostream& out) { return out.rdbuf() == null_stream().rdbuf(); }
