#pragma once
// The files of a run: their names, their unit numbers and the table of open
// units. Only the driver opens, reopens, rewinds, closes and deletes them;
// every other routine is handed a unit and reads or writes on it.
#include <array>
#include <iosfwd>
#include <string>
#include <string_view>

#include "util/record_file.h"
#include "util/text_file.h"

struct RunState;

inline constexpr int kFileNameLength = 256;

// Unit numbers. A routine that is to print nothing is handed kNoPrintUnit.
inline constexpr int kInputUnit = 2;                 // the specification file
inline constexpr int kReportUnit = 3;                // gof
inline constexpr int kStartValuesUnit = 8;           // stv, read when INBINA = 1
inline constexpr int kPopulationThresholdUnit = 9;   // pth, read when GENMAN > 2
inline constexpr int kNoPrintUnit = 100;
inline constexpr int kFittedModelUnit = 101;         // sps
inline constexpr int kRawSeriesUnit = 102;           // srd
inline constexpr int kThresholdUnit = 103;           // ste
inline constexpr int kSampleResultsUnit = 104;       // spb
inline constexpr int kBootstrapResultsUnit = 105;    // bpb
inline constexpr int kOutputUnit = 106;              // the output file
inline constexpr int kBootstrapSamplesUnit = 107;    // blc
inline constexpr int kTableUnit = 108;               // tou
inline constexpr int kTestValuesUnit = 109;          // tts
inline constexpr int kRScriptUnit = 113;             // r
inline constexpr int kSampleLaggedUnit = 117;        // slc
inline constexpr int kSampleExportUnit = 204;        // spk
inline constexpr int kBootstrapExportUnit = 205;     // bpk

// The side files, in the order of their names in RunFileNames. stv and pth
// are inputs that an earlier run's sps and ste files can be copied to.
enum class SideFile { gof, sps, srd, ste, spb, bpb, blc, tou, tts, r, slc, spk, bpk, stv, pth };
inline constexpr int kSideFileCount = 15;

std::string_view side_file_extension(SideFile file);

struct RunFileNames {
  // The two answers of the console dialogue, exactly 256 characters each.
  std::string input_file_name = std::string(kFileNameLength, ' ');
  std::string output_file_name = std::string(kFileNameLength, ' ');
  // Side-file names, empty until built; blank-padded to 256 characters, or
  // longer when the base and the extension need more (no name is ever cut).
  std::array<std::string, kSideFileCount> side;

  const std::string& operator[](SideFile file) const { return side[static_cast<int>(file)]; }
};

// The name up to and including the "." that cuts it: the first "." of the
// last path component (the part after the last "/"), so that the side files
// sit beside the input file. Empty when that component holds no ".".
std::string side_file_base(const std::string& input_file_name);

// Every side-file name for the base (the base followed by each extension).
std::array<std::string, kSideFileCount> side_file_names(const std::string& base);

// Fills the side-file names of run.files from its input name. A name without
// "." writes " Please include the extension in the input file name" to the
// output file and to the console and stops the run.
void build_side_file_names(RunState& run);

// Stops the run, with a console line that names the file, when a side-file
// name is the input or the output file (the same name, or the same file
// under another spelling), so that no side file overwrites what the user
// wrote. Paths are compared without their trailing blanks.
void refuse_side_file_clash(const std::array<std::string, kSideFileCount>& side, const std::string& input_path,
                            const std::string& output_path, std::ostream& console);

// True when the two paths name one file: the same text, or both exist and
// are the same file.
bool same_file(const std::string& a, const std::string& b);

// The open files of a run, by unit.
struct RunUnits {
  TextFile input;                // 2
  TextFile output;               // 106
  TextFile report;               // 3, gof
  TextFile table;                // 108, tou
  TextFile test_values;          // 109, tts
  TextFile r_script;             // 113, r
  TextFile sample_export;        // 204, spk
  TextFile bootstrap_export;     // 205, bpk
  RecordFile fitted_models;      // 101, sps
  RecordFile raw_series;         // 102, srd
  RecordFile thresholds;         // 103, ste
  RecordFile sample_results;     // 104, spb
  RecordFile bootstrap_results;  // 105, bpb
  RecordFile bootstrap_samples;  // 107, blc
  RecordFile sample_lagged;      // 117, slc
  RecordFile start_values;       // 8, stv
  RecordFile population_thresholds;  // 9, pth
};

// Creates the side file of the unit (an existing file is replaced): the text
// files for writing, spb and bpb for reading and writing, the other binary
// files for writing. Text unit 3 becomes run.report. A failure writes the
// unit's console message and stops the run.
void open_side_file(RunState& run, int unit);

// Closes the binary side file of the unit, keeping it, and opens it again as
// an existing file for reading from its first record; a failure writes the
// unit's console message and stops the run.
void reopen_for_reading(RunState& run, int unit);

// Back to the first record of an open binary side file.
void rewind_unit(RunState& run, int unit);

// Closes and deletes the side file of the unit when this run opened it;
// does nothing otherwise.
void close_and_delete_unit(RunState& run, int unit);

// The binary file of the unit. Units 8 and 9 are opened on first use, as
// existing files (stv, pth); a missing file writes "  ERROR: STV FILE CANNOT
// BE OPENED" or "  ERROR: PTH FILE CANNOT BE OPENED" and stops the run.
RecordFile& record_unit(RunState& run, int unit);

// Flushes every open text file of the run (the output file and the text side
// files) and stops the run, with " ERROR: file <name> cannot be written" on
// the console, at the first one whose writes have failed (a full disk, for
// instance): a run whose files are incomplete never ends as a success.
void check_text_files_written(RunState& run);

// The text stream of an output unit: 3, 106, 108, 109, 113, 204, 205, and
// kNoPrintUnit, which discards everything.
std::ostream& text_unit(RunState& run, int unit);
