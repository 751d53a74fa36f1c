#pragma once
// A report or console text taken apart: its lines, the rest of a stream, how
// often a piece of text occurs in it, and the numbers of a line.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The lines of a text without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rest of a stream, line by line, each line ended by a line end.
inline std::string rest_of(std::istream& in) {
  std::string rest;
  for (std::string line; std::getline(in, line);) rest += line + "\n";
  return rest;
}

// How often `what` occurs in the text, overlapping occurrences included.
inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The numbers of a line, read in free format after the given prefix length
// up to the first word that is not a number; none when the line is no longer
// than the prefix.
inline std::vector<double> numbers_after(const std::string& line, std::size_t from) {
  std::istringstream in(line.size() > from ? line.substr(from) : "");
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// The numbers among the blank-separated words of a text, each read whole
// with strtod (so that subnormal values read too); other words are skipped.
inline std::vector<double> numbers_of(const std::string& text) {
  std::vector<double> numbers;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() && *end == '\0') numbers.push_back(value);
  }
  return numbers;
}
