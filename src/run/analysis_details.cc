/*
 * Writes the analysis settings to the output unit and, on the way, changes the run's own settings
 * for later phases. Each model's part goes through print_model_part, which also cuts the title,
 * sets the criterion name and renames exploratory factors. Model 1 continues with the bootstrap
 * settings, then settle_options resolves conflicting choices, and the bootstrap check comes last.
 * The helpers hold references into the run state, so what they reset stays reset after printing.
 * Invalid rotation settings stop the run midway, after the lines already written.
 */
#include "run/analysis_details.h"

#include <cmath>
#include <string>

#include "run/specification_checks.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/report_headings.h"
#include "util/text_file.h"

namespace {

constexpr int kNamesPerLine = 8;
constexpr int kWeightsPerLine = 5;

void gap(std::ostream& out, int lines) {
  for (int i = 0; i < lines; ++i) out << '\n';
}

// Label in columns 1-30, value text in a field of the given width.
void text_line(std::ostream& out, const std::string& label, const std::string& value, int width = 100) {
  out << pad_to(label, 30) << pad_to(value, static_cast<std::size_t>(width)) << '\n';
}

// Numbers too wide for their fields widen them (at the end of their lines).
void number_line(std::ostream& out, const std::string& label, int value) {
  out << pad_to(label, 30) << fitted_I(value, 4) << '\n';
}

void bootstrap_text_line(std::ostream& out, const std::string& label, const std::string& value) {
  out << pad_to(label, 30) << std::string(5, ' ') << pad_to(value, 30) << '\n';
}

void bootstrap_number_line(std::ostream& out, const std::string& label, int value) {
  out << pad_to(label, 30) << std::string(5, ' ') << fitted_I(value, 5) << '\n';
}

// Eight names to a line, each in 8 columns followed by 2 blanks.
void name_lines(std::ostream& out, const NameList& names, int count) {
  std::string line;
  for (int k = 1; k <= count; ++k) {
    line += pad_to(names(k), 8) + "  ";
    if (k % kNamesPerLine == 0 || k == count) {
      out << line << '\n';
      line.clear();
    }
  }
}

// Does not return, so callers may use what they have just tested, such as a criterion name that is
// not null.
[[noreturn]] void stop_on_console(RunState& run, const char* message) {
  stop_with_lines(run.console(), free_format_line({std::string(message)}));
}

void cut_title_after_semicolon(std::string& title) {
  const std::size_t semicolon = title.find(';');
  // The semicolon stays and the rest turns into blanks, which keeps the title's length: "Study;
  // note" becomes "Study;" and five blanks. Cutting again changes nothing, so the call for model 2
  // can repeat it.
  if (semicolon != std::string::npos) title.replace(semicolon + 1, std::string::npos, title.size() - semicolon - 1, ' ');
}

std::string process_text(const ModelSpecification& s) {
  return "ARMA(" + format_I(s.nar, 1) + "," + format_I(s.nma, 1) + ")";
}

// An unknown data type gives an empty text, so its line shows the label alone.
std::string data_type_text(const ModelSpecification& s) {
  switch (s.dtype) {
    case kRawData: return "Raw data";
    case kCorrelationData: return "Lagged correlations";
    case kPolychoricData:
      return s.PWEIGHT != 0 ? "Raw data for polychoric correlations (with down scaling at lags>0)"
                            : "Raw data for polychoric correlations";
    default: return "";
  }
}

// Any LOADFREE other than 0 leaves the loadings free in the fit, as 1 does.
std::string estimation_text(const ModelSpecification& s) {
  if (s.fatype != kExploratory) return "Single stage method";
  // The Yule-Walker choice is tested before load_free and so overrides it; a model that is not
  // exploratory has already left with the single stage method.
  if (s.rotstart == 1) return " Yule-Walker method";
  return s.load_free == 0 ? "Two stage method" : "Single stage method";
}

void print_weights(std::ostream& out, const Vector& weights) {
  std::string line;
  for (int k = 1; k <= weights.size(); ++k) {
    // The label is added whenever a new line begins, so each line of up to five weights carries
    // it: seven weights give two labelled lines, of five and two.
    if (line.empty()) line = pad_to("Weights are ", 25);
    line += fitted_F(weights(k), 10, 3);
    if (k % kWeightsPerLine == 0 || k == weights.size()) {
      out << line << '\n';
      line.clear();
    }
  }
}

// Checks the rotation type and the criterion before using them, and stores the padded criterion
// name in the specification. The type line is already written when a bad criterion stops the run.
void print_rotation_settings(RunState& run, ModelSpecification& s) {
  std::ostream& out = run.output_unit();
  if (s.rotate_type != kOrthogonalRotation && s.rotate_type != kObliqueRotation)
    stop_on_console(run, "Errors in specifying RTYPE");
  text_line(out, "Rotation Type", s.rotate_type == kOrthogonalRotation ? "Orthogonal" : "Oblique");
  const char* name = rotation_criterion_text(s.rot_criterion);
  // The orthogonal identifications cannot serve EPARSIMAX and MPARSIMAX.
  const bool orthogonal_misfit =
      s.rotate_type == kOrthogonalRotation && (s.rot_criterion == kEparsimax || s.rot_criterion == kMparsimax);
  if (name == nullptr || orthogonal_misfit)
    stop_on_console(run, "Specified rotation function is beyond the legitimate region!");
  s.rot_criterion_name = pad_to(name, 20);
  text_line(out, "Rotation criterion", name);
  // Kappa is shown for these two criteria alone; the weights below are shown for EPARSIMAX.
  if (s.rot_criterion == kCrawfer || s.rot_criterion == kGeomin)
    out << pad_to("Kappa is ", 25) << fitted_F(s.rotate_parameter, 10, 3) << '\n';
  if (s.rot_criterion == kEparsimax) print_weights(out, s.RegWeight);
  gap(out, 3);
}

// A single entry that differs from the unspecified mark by 1e-10 or more makes the whole target
// count as given. A matrix without entries counts as unspecified.
bool target_is_unspecified(const Matrix& target) {
  for (int j = 1; j <= target.cols(); ++j)
    for (int i = 1; i <= target.rows(); ++i)
      if (std::abs(target(i, j) - kUnspecifiedTarget) >= 1e-10) return false;
  return true;
}

void default_factor_names(ModelSpecification& s) {
  // The old names are dropped and the list takes the length nf. A number in two columns gives
  // "Factr  1", which fills the 8 columns of a name.
  s.fnames.assign(s.nf, std::string());
  for (int k = 1; k <= s.nf; ++k) s.fnames(k) = "Factr " + format_I(k, 2);
}

void rename_exploratory_factors(std::ostream& out, ModelSpecification& s) {
  if (target_is_unspecified(s.mtarget)) {
    default_factor_names(s);
    out << kExploratoryNamesNote << '\n';
  } else {
    // The user's names must be saved before the defaults overwrite them. Without a target they are
    // not kept, and tfnames stays as it was.
    s.tfnames = s.fnames;
    default_factor_names(s);
    out << kExploratoryTargetNote << '\n';
  }
  gap(out, 3);
}

// Counts the non-zero flags, not the length of the list. The result tells name_lines how many
// entries of Dmnames to read, so that list needs a name for each flagged variable.
int count_deleted(const IntVector& deleted) {
  int k = 0;
  for (int flag : deleted)
    if (flag != 0) ++k;
  return k;
}

void print_model_part(RunState& run, int model) {
  // A reference, so the criterion name and the factor names set further down stay in the run's
  // specification.
  ModelSpecification& s = run.spec(model);
  std::ostream& out = run.output_unit();
  print_dash_line(out);
  cut_title_after_semicolon(run.context.title);
  print_star_box_title(out, run.context.title);
  gap(out, 3);
  print_boxed_heading(out, model == 1 ? "Details of Analysis: Dynamic Factor Analysis" : "Specifications of Model 2");
  gap(out, 3);
  text_line(out, "Analysis type",
            s.fatype == kExploratory ? "Exploratory dynamic factor analysis" : "Confirmatory dynamic factor analysis");
  // The P factor process is named for model 1 alone; model 2 shows its ARMA orders even when its
  // PFACTOR is set.
  if (model == 1 && s.PFACTOR != 0)
    out << pad_to("Process", 30) << "P Factor Analysis" << '\n';
  else
    out << pad_to("Process", 30) << process_text(s) << '\n';
  number_line(out, "Maximum time lag", s.nlag);
  // Other values of spear leave the line out altogether.
  if (s.spear == kSpearYes || s.spear == kSpearNo)
    text_line(out, "Specific variance", s.spear == kSpearYes ? "AR process" : "No AR process");
  gap(out, 3);
  text_line(out, "Data type", data_type_text(s));
  number_line(out, "Number of individuals", s.nsubject);
  number_line(out, "Measurement occasions", s.nt);
  number_line(out, "Number of manifest variables", s.mv);
  number_line(out, "Number of factors", s.nf);
  gap(out, 3);
  text_line(out, "Estimation approach", estimation_text(s), 50);
  gap(out, 3);
  if (s.fatype == kExploratory) print_rotation_settings(run, s);
  if (s.rotstart == 1) {
    out << "The program will provide Yule-Walker estimates for weight matrices." << '\n';
    gap(out, 3);
  }
  if (model == 1) {
    out << pad_to("Number of lags for shock ", 30) << '\n';
    number_line(out, "representation of the model", s.shock);
    gap(out, 3);
  }
  out << "The manifest variables are:" << '\n';
  name_lines(out, s.mnames, s.mnames.size());
  gap(out, 2);
  // The list may hold nothing but zero flags; the heading then appears without names below it.
  if (!s.Deleted_variables.empty()) {
    out << "The variables to be deleted are:" << '\n';
    name_lines(out, s.Dmnames, count_deleted(s.Deleted_variables));
    gap(out, 2);
  }
  // Exploratory factors are not listed here, because their names are replaced by defaults at the
  // end of this part and a note is printed instead.
  if (s.fatype == kConfirmatory) {
    out << "The factors are:" << '\n';
    name_lines(out, s.fnames, s.fnames.size());
  }
  gap(out, 3);
  if (s.fatype == kExploratory) rename_exploratory_factors(out, s);
}

// The value that stands for the clock is shown in words, so its number does not appear as if it
// were a seed.
std::string seed_text(int rseed) {
  if (rseed == kDefaultToClock) return "Machine Generated";
  return fitted_I(rseed, 4);
}

const char* interval_name(int citype) {
  switch (citype) {
    case kNormalTheoryIntervals: return "Normal Thoery CIs";
    case kPercentileIntervals: return "Percentile CIs";
    case kBiasCorrectedIntervals: return "Bias-corrected CIs";
    case kDensityIntervals: return "Density based CIs";
    default: return "";
  }
}

// Codes that name no test share the text "No Test", which fits the reset that print_bootstrap_part
// makes before calling this.
const char* test_name(int boottest) {
  switch (boottest) {
    case kFitTest: return "Goodness of Fit";
    case kNestedModelsTest: return "Nested Models";
    case kIndividualDifferencesTest: return "Individual Differences";
    default: return "No Test";
  }
}

void print_bootstrap_part(RunState& run) {
  BootstrapOptions& b = run.boot;
  std::ostream& out = run.output_unit();
  print_boxed_heading(out, "Details of Analysis: The Bootstrap");
  gap(out, 3);
  bootstrap_text_line(out, "Bootstrap Type:",
                      b.BOOTTYPE == kMovingBlockBootstrap ? "Moving Block Bootstrap" : "Parametric Bootstrap");
  gap(out, 3);
  if (b.BOOTTYPE == kMovingBlockBootstrap) {
    bootstrap_number_line(out, "Block Length:", b.BLOCKLEN);
    gap(out, 3);
  }
  bootstrap_number_line(out, "Bootstrap Sample Size:", b.BNUMBER);
  gap(out, 3);
  bootstrap_text_line(out, "Random Seeds: ", seed_text(b.RSEED));
  gap(out, 3);
  out << pad_to("Confidence Intervals: ", 30) << std::string(5, ' ') << fitted_I(b.CILEVEL, 3) << " % "
      << pad_to(interval_name(b.CITYPE), 30) << '\n';
  gap(out, 3);
  // The code is kept before the reset because the message below quotes it. A BOOTTEST of 7 prints
  // "No Test" and then the information line with 7; a code that already means no test prints no
  // such line.
  const int requested_test = b.BOOTTEST;
  if (!bootstrap_test_requested(b.BOOTTEST)) b.BOOTTEST = kNoBootstrapTest;
  bootstrap_text_line(out, "Bootstrap Tests: ", test_name(b.BOOTTEST));
  gap(out, 3);
  // A code that names no test is reset like the other settled options, and
  // said so: the run goes on without the test the user may have meant.
  if (requested_test != b.BOOTTEST) {
    out << "Information: the bootstrap test is reset to be no test because BOOTTEST = " << requested_test
        << " is not 1, 2 or 3. " << '\n';
    gap(out, 3);
  }
}

// Runs after print_bootstrap_part, which has already turned unknown test codes into no test, so
// such a code does not force the parametric bootstrap here.
void settle_options(RunState& run) {
  BootstrapOptions& b = run.boot;
  ModelSpecification& s = run.model1;
  std::ostream& out = run.output_unit();
  // The second condition keeps the information line for runs in which the type really changes; the
  // P factor case below works the same way.
  if (bootstrap_test_requested(b.BOOTTEST) && b.BOOTTYPE != kParametricBootstrap) {
    b.BOOTTYPE = kParametricBootstrap;
    out << "Information: the bootstrap type is reset to be the parametric bootstrap because a bootstrap test is "
           "requested. "
        << '\n';
    gap(out, 3);
  }
  if (s.PFACTOR != 0 && s.rotstart != 1) {
    s.rotstart = 1;
    out << "Information: the estimation method is reset to be the Yule-Walker Equation method because the P factor "
           "analysis is specified. "
        << '\n';
    gap(out, 3);
  }
}

}  // namespace

// Settling follows the printing, so the bootstrap type and estimation method appear as specified,
// and the information lines report a change. The check comes last so that it sees the settled
// options. Model 2 ends after its own part, as the bootstrap settings belong to the run.
void print_analysis_details(RunState& run, int model) {
  print_model_part(run, model);
  if (model != 1) return;
  gap(run.output_unit(), 3);
  print_bootstrap_part(run);
  settle_options(run);
  check_bootstrap_options(run);
}
