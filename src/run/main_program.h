#pragma once
// The program's entry: the console dialogue and the timed run.
#include <iosfwd>
#include <string>

#include "run/run_services.h"
#include "run/run_state.h"

// The process entry: runs the program on the console with the program's
// services (wired by main), then, on an interactive console (standard input
// and output both terminals), waits for Enter (end of input counts as
// Enter). Returns the exit status: 0 after a normal end, 1 after a fatal stop.
int main_program(RunServices& services);

// The run on run's console and clock: asks for the input and the output file
// names, refuses equal names (also the same file under another spelling) and
// side files that would overwrite either file, opens both files, writes the
// banner, runs the driver, writes the computing time and the end box.
// An allocation the machine cannot give is a stop with a message in the
// output file and on the console. Whatever the end, it then writes "Program
// Completed" and "Press Enter to Continue." to the console. Returns 0 after
// a normal end, 1 after a stop.
int run_program(RunState& run, RunServices& services);

// The eight-line banner at the head of the output file.
void write_startup_banner(std::ostream& out);

// "Computing time is  hhh hrs  mmm mins sss.ss seconds." for the clock
// readings t1 and t2 (hundredths of a second since midnight); an end reading
// below the start reading means the run went past midnight.
void write_computing_time(std::ostream& out, int t1, int t2);

// When the output file holds notes (lines that begin, after blanks, with
// "Note:"), one console line that says how many and where: " The output
// file <name> holds 2 notes, the first on line 9 (lines that begin with
// "Note:")." The standing notes of every exploratory analysis do not count.
// Nothing for a file without notes, or one that is not a regular file (a
// device is never read back).
void write_notes_pointer(std::ostream& console, const std::string& output_path);

// The "END OF Corvantide" box on the console.
void write_end_box(std::ostream& console);
