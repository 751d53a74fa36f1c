#pragma once
// The one way a run ends early. The code that stops writes its message where
// the message belongs (report, console or both), then throws FatalStop; only
// main catches it. The exception carries nothing but what was written: main
// copies the reason into the output file, so that the file the console
// points the user to holds it too. Every file written so far stays on disk.
#include <string>

struct FatalStop {
  // The lines the stop wrote, each ending in '\n'; empty when the stop wrote
  // them into the output file itself.
  std::string reason;
};
