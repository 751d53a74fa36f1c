/*
 * Maps unit numbers to the files of a run and does the opening, rewinding, checking and deleting
 * behind them. A table gives each created unit its side file, kind and messages, while two
 * switches find the file object in run.units. The names must be built first and then compared with
 * the input and output files, because opening takes its path from run.files and replaces what is
 * there. Units created for writing only have to be reopened before they can be read. A file that
 * cannot be opened or written stops the run with a console message.
 */
#include "run/side_files.h"

#include <cassert>
#include <filesystem>
#include <ostream>

#include "run/run_state.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/open_failure.h"

namespace {

// Indexed by the numeric value of SideFile, so the order must match the enumeration: SideFile::sps
// is 1 and picks "sps". A missing entry would still compile and leave an empty extension at the
// end.
constexpr std::array<std::string_view, kSideFileCount> kExtensions = {
    "gof", "sps", "srd", "ste", "spb", "bpb", "blc", "tou", "tts", "r", "slc", "spk", "bpk", "stv", "pth"};

// A binary_write unit passes through reopen_for_reading before it is read; a binary_read_write
// unit is only rewound.
enum class UnitKind { text, binary_write, binary_read_write };

struct UnitEntry {
  int unit;
  SideFile file;
  UnitKind kind;
  const char* create_message;
  // Null for units that are never reopened; reopen_for_reading asserts that it is set.
  const char* read_message;  // for the reopening as an existing file
};

// Holds only files that the run creates, so the input units 8 and 9 have no row. The kind must
// agree with the two lookup functions below: open_side_file dereferences the result of the one
// that the kind selects.
constexpr UnitEntry kUnitTable[] = {
    {kReportUnit, SideFile::gof, UnitKind::text, "  ERROR: GOF FILE CANNOT BE OPENED", nullptr},
    {kTableUnit, SideFile::tou, UnitKind::text, "  ERROR: TOU FILE CANNOT BE OPENED", nullptr},
    {kTestValuesUnit, SideFile::tts, UnitKind::text, "  ERROR: TTS FILE CANNOT BE OPENED", nullptr},
    {kRScriptUnit, SideFile::r, UnitKind::text, "  ERROR: OUTPUT RSCRIPT FILE CANNOT BE OPENED", nullptr},
    {kFittedModelUnit, SideFile::sps, UnitKind::binary_write, "  ERROR: SPS FILE CANNOT BE OPENED",
     "  ERROR: SPS FILE CANNOT BE OPENED"},
    {kRawSeriesUnit, SideFile::srd, UnitKind::binary_write, "  ERROR: SRD FILE CANNOT BE OPENED",
     "  ERROR: SRD FILE CANNOT BE OPENED"},
    {kThresholdUnit, SideFile::ste, UnitKind::binary_write, "  ERROR: STE FILE CANNOT BE OPENED",
     "  ERROR: STE FILE CANNOT BE OPENED"},
    {kSampleResultsUnit, SideFile::spb, UnitKind::binary_read_write, "  ERROR: SPB FILE CANNOT BE OPENED", nullptr},
    {kSampleLaggedUnit, SideFile::slc, UnitKind::binary_write, "  ERROR: OUTPUT SLC FILE CANNOT BE OPENED",
     "  ERROR: INPUT SLC FILE CANNOT BE OPENED"},
    {kBootstrapSamplesUnit, SideFile::blc, UnitKind::binary_write, "  ERROR: OUTPUT BLC FILE CANNOT BE OPENED",
     "  ERROR: INPUT BLC FILE CANNOT BE OPENED"},
    {kBootstrapResultsUnit, SideFile::bpb, UnitKind::binary_read_write, "  ERROR: OUTPUT BPB FILE CANNOT BE OPENED",
     nullptr},
    {kSampleExportUnit, SideFile::spk, UnitKind::text, "  ERROR: SPK FILE CANNOT BE OPENED", nullptr},
    {kBootstrapExportUnit, SideFile::bpk, UnitKind::text, "  ERROR: BPK FILE CANNOT BE OPENED", nullptr},
};

// The unit must have a row in the table; 2, 8, 9, 100 and 106 have none.
const UnitEntry& unit_entry(int unit) {
  for (const UnitEntry& entry : kUnitTable)
    if (entry.unit == unit) return entry;
  assert(false && "not a side-file unit");
  return kUnitTable[0];
}

// Null means that the unit is not a text side file, which close_and_delete_unit uses to tell the
// two sorts apart. The output file, unit 106, also gives null and is handled by text_unit itself.
TextFile* text_file_of(RunUnits& units, int unit) {
  switch (unit) {
    case kReportUnit: return &units.report;
    case kTableUnit: return &units.table;
    case kTestValuesUnit: return &units.test_values;
    case kRScriptUnit: return &units.r_script;
    case kSampleExportUnit: return &units.sample_export;
    case kBootstrapExportUnit: return &units.bootstrap_export;
    default: return nullptr;
  }
}

RecordFile* record_file_of(RunUnits& units, int unit) {
  switch (unit) {
    case kFittedModelUnit: return &units.fitted_models;
    case kRawSeriesUnit: return &units.raw_series;
    case kThresholdUnit: return &units.thresholds;
    case kSampleResultsUnit: return &units.sample_results;
    case kBootstrapResultsUnit: return &units.bootstrap_results;
    case kBootstrapSamplesUnit: return &units.bootstrap_samples;
    case kSampleLaggedUnit: return &units.sample_lagged;
    case kStartValuesUnit: return &units.start_values;
    case kPopulationThresholdUnit: return &units.population_thresholds;
    default: return nullptr;
  }
}

// The unit's own message, then the line that names the file and the
// system's reason.
[[noreturn]] void stop_not_opened(RunState& run, std::string_view message, const std::string& path,
                                  OpenPurpose purpose) {
  stop_with_lines(run.console(), std::string(message) + '\n' + open_failure_line(path, purpose));
}

// Names are stored padded with blanks to 256 characters, and the padding must go before the name
// can serve as a path.
std::string path_of(const RunState& run, SideFile file) { return trim_trailing_blanks(run.files[file]); }

// Opens an input unit on its first use.
RecordFile& open_on_first_use(RunState& run, RecordFile& file, SideFile name, const char* message) {
  // Once the file is open, later calls skip the opening and return it at its current position, so
  // successive readers continue instead of starting over.
  if (!file.is_open() && !file.open_existing_for_reading(path_of(run, name)))
    stop_not_opened(run, message, path_of(run, name), OpenPurpose::read_existing);
  return file;
}

}  // namespace

std::string_view side_file_extension(SideFile file) { return kExtensions[static_cast<int>(file)]; }

std::string side_file_base(const std::string& input_file_name) {
  const std::size_t slash = input_file_name.rfind('/');
  const std::size_t component = slash == std::string::npos ? 0 : slash + 1;
  // Searching from the last component keeps dots in directory names out of it:
  // "/data/run.1/model.inp" gives "/data/run.1/model.". The first dot counts, so "a.b.inp" gives
  // "a.".
  const std::size_t dot = input_file_name.find('.', component);
  return dot == std::string::npos ? std::string() : input_file_name.substr(0, dot + 1);
}

std::array<std::string, kSideFileCount> side_file_names(const std::string& base) {
  std::array<std::string, kSideFileCount> names;
  for (int k = 0; k < kSideFileCount; ++k) {
    names[k] = base + std::string(kExtensions[k]);
    // Pads but never shortens: a 20-character base with "gof" has 23 characters and gets 233
    // blanks, while a 255-character base gives 258 and stays so.
    if (names[k].size() < kFileNameLength) names[k].resize(kFileNameLength, ' ');
  }
  return names;
}

void build_side_file_names(RunState& run) {
  const std::string base = side_file_base(run.files.input_file_name);
  // An empty base means that the input name has no dot in its last component. Going on would give
  // side files named by their extensions alone.
  if (base.empty()) {
    const std::string message = "Please include the extension in the input file name";
    write_free(run.output_unit(), {message});
    write_free(run.console(), {message});
    throw FatalStop{};  // the output file holds the message already
  }
  run.files.side = side_file_names(base);
}

bool same_file(const std::string& a, const std::string& b) {
  // Equal text settles it without the file system, so it also holds for files that do not exist
  // yet.
  if (a == b) return true;
  std::error_code error;
  // Absolute first: a relative path none of whose parts exists would come
  // back unresolved ("x.tou" against "./x.tou").
  const auto absolute_a = std::filesystem::absolute(a, error);
  // Here and below, a path that cannot be resolved counts as a different file.
  if (error) return false;
  // Resolves links in the part of the path that exists and tidies the rest as text, so a side file
  // not yet created can still be compared: "./x.tou" and "x.tou" come out equal.
  const auto canonical_a = std::filesystem::weakly_canonical(absolute_a, error);
  if (error) return false;
  const auto absolute_b = std::filesystem::absolute(b, error);
  if (error) return false;
  const auto canonical_b = std::filesystem::weakly_canonical(absolute_b, error);
  if (error) return false;
  if (canonical_a == canonical_b) return true;
  // Two hard links to one file keep different canonical paths, so existing files are also compared
  // by identity. Both must exist for that comparison to mean anything.
  if (!std::filesystem::exists(a, error) || !std::filesystem::exists(b, error)) return false;
  return std::filesystem::equivalent(a, b, error) && !error;
}

void refuse_side_file_clash(const std::array<std::string, kSideFileCount>& side, const std::string& input_path,
                            const std::string& output_path, std::ostream& console) {
  // Goes through the table rather than all the names, so stv and pth, which are only read, may
  // coincide with another file. An input named "model.gof" is refused, because its base "model."
  // gives the report that same name.
  for (const UnitEntry& entry : kUnitTable) {
    const std::string name = trim_trailing_blanks(side[static_cast<int>(entry.file)]);
    if (name.empty()) continue;
    // The input file is tested first, so it is the one reported if a name matches both.
    const char* clash = same_file(name, input_path)    ? " IS THE INPUT FILE"
                        : same_file(name, output_path) ? " IS THE OUTPUT FILE"
                                                       : nullptr;
    if (clash == nullptr) continue;
    stop_with_lines(console, "  ERROR: SIDE FILE " + name + clash + '\n');
  }
}

void open_side_file(RunState& run, int unit) {
  const UnitEntry& entry = unit_entry(unit);
  const std::string path = path_of(run, entry.file);
  bool opened = false;
  if (entry.kind == UnitKind::text) {
    TextFile& file = *text_file_of(run.units, unit);
    opened = file.open_replace_for_writing(path);
    // Writers of the report go through run.report, so it has to point at the new stream. The other
    // text units are reached through text_unit.
    if (opened && unit == kReportUnit) run.report = &file.io();
  } else {
    RecordFile& file = *record_file_of(run.units, unit);
    opened = entry.kind == UnitKind::binary_write ? file.open_create_for_writing(path)
                                                  : file.open_create_for_read_write(path);
  }
  if (!opened) stop_not_opened(run, entry.create_message, path, OpenPurpose::write);
}

void reopen_for_reading(RunState& run, int unit) {
  const UnitEntry& entry = unit_entry(unit);
  assert(entry.read_message != nullptr);
  RecordFile& file = *record_file_of(run.units, unit);
  // Closing first ends the writing, so the records are in the file before it is opened for
  // reading.
  file.close();
  const std::string path = path_of(run, entry.file);
  if (!file.open_existing_for_reading(path)) stop_not_opened(run, entry.read_message, path, OpenPurpose::read_existing);
}

void rewind_unit(RunState& run, int unit) {
  RecordFile* file = record_file_of(run.units, unit);
  assert(file != nullptr);
  file->rewind();
}

void close_and_delete_unit(RunState& run, int unit) {
  if (TextFile* text = text_file_of(run.units, unit)) {
    // Redirected before the file goes away, so that later report output is discarded instead of
    // reaching a closed stream. A report stream that does not come from this file is left in
    // place.
    if (unit == kReportUnit && text->is_open()) run.report = &null_stream();
    text->close_and_delete();
    return;
  }
  RecordFile* file = record_file_of(run.units, unit);
  assert(file != nullptr);
  file->close_and_delete();
}

RecordFile& record_unit(RunState& run, int unit) {
  // Only units 8 and 9 open themselves here; the others must already have been opened by the
  // driver, as the assertion below demands.
  if (unit == kStartValuesUnit)
    return open_on_first_use(run, run.units.start_values, SideFile::stv, "  ERROR: STV FILE CANNOT BE OPENED");
  if (unit == kPopulationThresholdUnit)
    return open_on_first_use(run, run.units.population_thresholds, SideFile::pth,
                             "  ERROR: PTH FILE CANNOT BE OPENED");
  RecordFile* file = record_file_of(run.units, unit);
  assert(file != nullptr && file->is_open());
  return *file;
}

void check_text_files_written(RunState& run) {
  RunUnits& u = run.units;
  for (TextFile* file : {&u.output, &u.report, &u.table, &u.test_values, &u.r_script, &u.sample_export,
                         &u.bootstrap_export}) {
    // Units not opened in this run, such as the R script when no test asks for it, have nothing to
    // check.
    if (!file->is_open()) continue;
    // A stream keeps its error state, so this one test after the flush also catches writes that
    // failed much earlier.
    if (file->io().flush()) continue;
    // Copied into the output file when that is not the one that failed.
    stop_with_lines(run.console(), " ERROR: file " + file->path() + " cannot be written\n");
  }
}

std::ostream& text_unit(RunState& run, int unit) {
  if (unit == kNoPrintUnit) return null_stream();
  // These two go through the pointers in RunState, not through run.units, so a redirected stream
  // is respected: a string stream, or the null stream once the report is deleted.
  if (unit == kReportUnit || unit == kOutputUnit) {
    assert((unit == kReportUnit ? run.report : run.output) != nullptr);
    return unit == kReportUnit ? run.report_unit() : run.output_unit();
  }
  // The remaining text units have no such pointer and must be open by now.
  TextFile* file = text_file_of(run.units, unit);
  assert(file != nullptr && file->is_open());
  return file->io();
}
