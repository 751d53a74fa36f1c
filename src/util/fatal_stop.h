#pragma once
// The one way a run ends early. The code that stops writes its message where
// the message belongs (report, console or both), then throws FatalStop; only
// main catches it. The exception carries nothing but what was written: main
// copies the reason into the output file, so that the file the console
// points the user to holds it too. Every file written so far stays on disk.
#include <ostream>
#include <string>

struct FatalStop {
  // The lines the stop wrote, each ending in '\n'; empty when the stop wrote
  // them into the output file itself.
  std::string reason;
};

// Writes the lines (each ending in '\n') to the stream, flushed, and stops
// the run with them as its reason.
[[noreturn]] inline void stop_with_lines(std::ostream& out, const std::string& lines) {
  out << lines << std::flush;
  throw FatalStop{lines};
}

// The same, to the first stream (the report) and then the second (the
// console).
[[noreturn]] inline void stop_with_lines(std::ostream& first, std::ostream& second, const std::string& lines) {
  first << lines;
  stop_with_lines(second, lines);
}
