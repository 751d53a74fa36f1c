#pragma once
// The one way a run ends early. The code that stops writes its message where
// the message belongs (report, console or both), then throws FatalStop; only
// main catches it. The exception carries nothing: what the user needs to know
// has already been written, and every file written so far stays on disk.
struct FatalStop {};
