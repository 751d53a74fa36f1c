#include "run/main_program.h"

#include <unistd.h>

#include <cfenv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "run/analysis_details.h"
#include "run/run_driver.h"
#include "run/side_files.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/open_failure.h"
#include "util/report_headings.h"
#include "util/text_file.h"

namespace {

[[noreturn]] void stop_with(RunState& run, const std::string& message) {
  stop_with_lines(run.console(), message + '\n');
}

[[noreturn]] void stop_equal_names(RunState& run) {
  stop_with(run, std::string("  OUTPUT FILE AND INPUT FILE MUST") + " HAVE DIFFERENT NAMES");
}

// One answer: the first 256 characters of the line, blank-padded.
std::string read_answer(RunState& run, const char* prompt) {
  run.console() << prompt << std::endl;
  std::string answer;
  if (!read_text_record(run.console_input(), answer)) stop_with(run, " ERROR: end of input while reading a file name");
  return answer;
}

// Steps up to the opened output file: no file is opened for writing before
// every name has been checked.
void open_run_files(RunState& run) {
  RunFileNames& files = run.files;
  files.input_file_name = read_answer(run, "  ENTER THE NAME OF YOUR INPUT FILE  : ");
  files.output_file_name = read_answer(run, "  ENTER THE NAME OF YOUR OUTPUT FILE : ");
  if (files.input_file_name == files.output_file_name) stop_equal_names(run);
  const std::string input_path =
      resolve_file_name(files.input_file_name, kInputUnit, run.console_input(), run.console());
  if (!run.units.input.open_existing_for_reading(input_path))
    stop_with_lines(run.console(), std::string("  ERROR: INPUT FILE CANNOT BE FOUND\n") +
                                       open_failure_line(input_path, OpenPurpose::read_existing));
  run.input = &run.units.input.io();
  const std::string output_path =
      resolve_file_name(files.output_file_name, kOutputUnit, run.console_input(), run.console());
  if (same_file(input_path, output_path)) stop_equal_names(run);
  const std::string base = side_file_base(files.input_file_name);
  if (!base.empty()) refuse_side_file_clash(side_file_names(base), input_path, output_path, run.console());
  if (!run.units.output.open_replace_for_writing(output_path))
    stop_with_lines(run.console(), std::string("  ERROR: OUTPUT FILE CANNOT BE OPENED\n") +
                                       open_failure_line(output_path, OpenPurpose::write));
  run.output = &run.units.output.io();
}

// An array that the machine cannot give ends the run like any other stop,
// with its message in the output file and on the console.
void stop_for_memory(RunState& run) {
  const char* message =
      " ERROR: the arrays of this analysis need more memory than the machine can give; check the sizes the OPTIONS "
      "give (MV, NF, NT, NSUB, NLAG, NLCF, BNUMBER)";
  if (run.output != nullptr) *run.output << message << '\n';
  run.console() << message << std::endl;
}

void run_dialogue_and_analysis(RunState& run, RunServices& services) {
  open_run_files(run);
  const int t1 = run.read_clock();
  write_startup_banner(run.output_unit());
  run_bootstrap_analysis(run, services);
  const int t2 = run.read_clock();
  run.output_unit() << "\n\n\n\n";
  print_dash_lines(run.output_unit());
  write_computing_time(run.output_unit(), t1, t2);
  check_text_files_written(run);
  write_end_box(run.console());
}

}  // namespace

void write_startup_banner(std::ostream& out) {
  const std::string rule(64, '-');
  write_formatted(out,
                  "(4X,'o',A64,'o'/4X,'|',2X,A48,14X,'|'/4X,'|',64X,'|'/4X,'|',19X,A20,25X,'|'/"
                  "4X,'|',18X,A20,26X,'|'/4X,'|',64X,'|'/4X,'|',64X,'|'/4X,'o',A64,'o')",
                  {rule, std::string(" Corvantide: The Bootstrap of DFA"), std::string("Version: Beta"),
                   std::string("Feb 2023"), rule});
}

void write_computing_time(std::ostream& out, int t1, int t2) {
  // A run that passes midnight ends at a smaller reading; equal readings are
  // a run too short to measure.
  const int d = t2 >= t1 ? t2 - t1 : t2 - t1 + kHundredthsPerDay;
  // The time is kept in single precision, as it always has been printed.
  const float T = static_cast<float>(d * 0.01);
  const int H = static_cast<int>(T / 3600.0f);
  const float R = T - 3600.0f * static_cast<float>(H);
  const int M = static_cast<int>(R / 60.0f);
  const float S = R - 60.0f * static_cast<float>(M);
  write_formatted(out, "('Computing time is ',I4,' hrs ',I4,' mins ',F6.2,' seconds.')",
                  {H, M, static_cast<double>(S)});
}

void write_notes_pointer(std::ostream& console, const std::string& output_path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(output_path, error)) return;
  std::ifstream in(output_path);
  long count = 0;
  long first = 0;
  std::string line;
  for (long number = 1; std::getline(in, line); ++number) {
    const std::size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos || line.compare(text, 5, "Note:") != 0) continue;
    // The standing notes of an exploratory analysis say nothing about the
    // user's file; pointing to them would point to every such run.
    const std::string_view note = std::string_view(line).substr(text);
    if (note == kExploratoryNamesNote || note == kExploratoryTargetNote) continue;
    if (count++ == 0) first = number;
  }
  if (count == 0) return;
  console << " The output file " << output_path << " holds " << count
          << (count == 1 ? " note, on line " : " notes, the first on line ") << first
          << (count == 1 ? " (a line that begins with \"Note:\")." : " (lines that begin with \"Note:\").")
          << std::endl;
}

void write_end_box(std::ostream& console) {
  const std::string rule = "o----------------------o";
  const std::string side = "|                      |";
  console << '\n';
  for (const std::string& line : {rule, side, std::string("|  END OF Corvantide   |"), side, rule})
    write_formatted(console, "(28X,A24,' ')", {line});
  console << std::endl;
}

int run_program(RunState& run, RunServices& services) {
  int status = 0;
  try {
    run_dialogue_and_analysis(run, services);
  } catch (const FatalStop& stop) {
    // The console may have sent the user to the output file for the reason.
    if (run.output != nullptr) *run.output << stop.reason;
    status = 1;
  } catch (const std::bad_alloc&) {
    stop_for_memory(run);
    status = 1;
  } catch (const std::length_error&) {
    stop_for_memory(run);
    status = 1;
  }
  // Whatever was written stays on disk, also after a stop.
  if (run.output != nullptr) run.output->flush();
  if (run.report != nullptr) run.report->flush();
  // The run may have gone on past notes the console never showed.
  if (run.output != nullptr) write_notes_pointer(run.console(), run.units.output.path());
  run.console() << "Program Completed" << '\n' << "Press Enter to Continue." << std::endl;
  return status;
}

int main_program(RunServices& services) {
  // Overflow and invalid operations give infinities and NaNs, never a trap;
  // rounding to nearest.
  std::fesetenv(FE_DFL_ENV);
  RunState run;
  const int status = run_program(run, services);
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    std::string ignored;
    std::getline(std::cin, ignored);
  }
  return status;
}
