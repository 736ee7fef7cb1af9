#include "terminal/driver/editor_program.h"

#include "core/files/file_error.h"
#include "core/files/program_output.h"
#include "core/savefile/held_save.h"
#include "core/text/language_file.h"
#include "core/text/visible_text.h"
#include "core/version.h"
#include "terminal/console/interrupted.h"
#include "terminal/driver/driver.h"
#include "terminal/driver/editor_options.h"
#include "terminal/driver/run_state.h"

namespace dm {
namespace {

constexpr const char* kProgram = kEditorName;

int report(std::ostream& err, const std::exception& error, std::string_view hint = {}) {
  err << kProgram << ": " << errorReport(error) << hint << '\n';
  return 1;
}

// What the run wrote, then whether the terminal could not be put back: on
// every way out, once the terminal is closed.
void closeAndSummarise(EditorTerminal* terminal, const RunState& run, std::ostream& out,
                       std::ostream& err) {
  if (terminal != nullptr) terminal->close();
  for (const std::string& line : writeSummary(run, kProgram)) out << visibleLine(line) << '\n';
  out.flush();
  if (terminal != nullptr && !terminal->restoreProblem().empty()) {
    err << kProgram << ": " << terminal->restoreProblem() << '\n';
  }
}

// From the language screen to the farewell on the terminal, and what
// follows it.
int runOnTerminal(const EditorEnvironment& environment, RunState& run, std::ostream& out,
                  std::ostream& err) {
  std::unique_ptr<EditorTerminal> terminal;
  try {
    terminal = environment.openTerminal();
    const int status = runEditor(terminal->console(), environment.files, run);
    terminal->closeShowingText();
    closeAndSummarise(terminal.get(), run, out, err);
    return status;
  } catch (const Interrupted& interrupted) {
    closeAndSummarise(terminal.get(), run, out, err);
    // The terminal is back by now: the signal may end the program as it
    // would have without the editor.
    if (interrupted.mustRaiseAgain()) environment.endBySignal(interrupted.signal());
    return interrupted.exitStatus();
  } catch (const BackupError& error) {
    closeAndSummarise(terminal.get(), run, out, err);
    // The write stopped for want of a backup; the player may choose to write
    // without one.
    return report(err, error, " (dunmarrow-ce --no-backup writes without a backup)");
  } catch (const std::exception& error) {
    closeAndSummarise(terminal.get(), run, out, err);
    return report(err, error);
  }
}

int runProgram(std::span<const std::string> args, const EditorEnvironment& environment,
               std::ostream& out, std::ostream& err) {
  EditorOptions options;
  try {
    options = parseEditorOptions(args);
  } catch (const EditorUsageError& error) {
    err << kProgram << ": " << errorReport(error) << '\n' << kEditorUsage << '\n';
    return 2;
  }
  DataPlaces places = environment.places;
  places.workFolder = options.folder;
  if (options.help) {
    out << editorHelp(languageFilePlaces(places));
    return 0;
  }
  if (options.version) {
    out << kProgram << " " << kProgramVersion << '\n';
    return 0;
  }
  RunState run;
  run.saveFolder = options.folder;
  run.keepBackup = !options.noBackup;
  try {
    // Before anything is drawn: a missing table is reported on a plain terminal.
    environment.files.requireFolder(options.folder);
    run.tables = loadLanguageFile(environment.files, findLanguageFile(environment.files, places));
  } catch (const FileError& error) {
    return report(err, error);
  }
  return runOnTerminal(environment, run, out, err);
}

}  // namespace

// The run, then whether what it printed was written.
int runEditorProgram(std::span<const std::string> args, const EditorEnvironment& environment,
                     std::ostream& out, std::ostream& err) {
  int status = runProgram(args, environment, out, err);
  if (const std::string why = writeFailure(out); !why.empty()) {
    err << kProgram << ": write error: " << why << '\n';
    status = 1;
  }
  return status;
}

}  // namespace dm
