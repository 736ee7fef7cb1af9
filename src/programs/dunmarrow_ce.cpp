// The editor: the screens on the real terminal, for the saves of a folder.
#include <sys/stat.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/files/data_lookup.h"
#include "core/files/file_error.h"
#include "core/savefile/chosen_save.h"
#include "core/text/language_file.h"
#include "terminal/console/terminal_console.h"
#include "terminal/driver/driver.h"
#include "terminal/driver/editor_options.h"

#ifndef DM_INSTALLED_DATA
#define DM_INSTALLED_DATA "../share/dunmarrow-ce"
#endif
#ifndef DM_VERSION
#define DM_VERSION "0"
#endif

namespace {

constexpr const char* kProgram = "dunmarrow-ce";

int report(const std::exception& error) {
  std::string message = error.what();
  // A backup that cannot be made stops the write; the player may choose to
  // write without one.
  if (dynamic_cast<const dm::BackupError*>(&error) != nullptr) {
    message += " (dunmarrow-ce --no-backup writes without a backup)";
  }
  std::cerr << kProgram << ": " << message << '\n';
  return 1;
}

// What the run wrote, then whether the terminal could not be put back: on
// every way out, once the console is closed.
void closeAndSummarise(std::optional<dm::TerminalConsole>& con, const dm::RunState& run) {
  if (con) con->close();
  for (const std::string& line : dm::writeSummary(run, kProgram)) std::cout << line << '\n';
  std::cout.flush();
  if (con && !con->restoreProblem().empty()) {
    std::cerr << kProgram << ": " << con->restoreProblem() << '\n';
  }
}

// The folder must be one: the saves are never looked for elsewhere.
void checkFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) throw dm::systemFileError(folder, "open", errno);
  if (!S_ISDIR(st.st_mode)) {
    throw dm::FileError::withMessage(folder, "open", folder + " is not a folder");
  }
}

}  // namespace

int main(int argc, char** argv) {
  dm::EditorOptions options;
  try {
    options = dm::parseEditorOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const dm::EditorUsageError& error) {
    std::cerr << kProgram << ": " << error.what() << '\n' << dm::kEditorUsage << '\n';
    return 2;
  }
  const dm::DataPlaces places = dm::dataPlacesOfThisProcess(options.folder, DM_INSTALLED_DATA);
  if (options.help) {
    std::cout << dm::editorHelp(dm::languageFilePlaces(places));
    return 0;
  }
  if (options.version) {
    std::cout << kProgram << " " << DM_VERSION << '\n';
    return 0;
  }
  // A call a signal cuts short is tried again only when the signal does not
  // end the program.
  dm::PosixFileSystem files([] { dm::throwIfEndingSignal(); });
  dm::RunState run;
  run.saveFolder = options.folder;
  run.keepBackup = !options.noBackup;
  try {
    // Before anything is drawn: a missing table is reported on a plain terminal.
    checkFolder(options.folder);
    run.tables = dm::loadLanguageFile(files, dm::findLanguageFile(files, places));
  } catch (const dm::FileError& error) {
    return report(error);
  }
  // Outside the try, so that the console is closed by the handlers below and
  // every report is written to a terminal in its normal state.
  std::optional<dm::TerminalConsole> con;
  try {
    con.emplace();
    const int status = dm::runEditor(*con, files, run);
    con->closeShowingText();
    closeAndSummarise(con, run);
    return status;
  } catch (const dm::Interrupted& interrupted) {
    closeAndSummarise(con, run);
    // The terminal is back by now: the signal may end the program as it
    // would have without the editor.
    if (interrupted.mustRaiseAgain()) dm::endBySignal(interrupted.signal());
    return interrupted.exitStatus();
  } catch (const std::exception& error) {
    closeAndSummarise(con, run);
    return report(error);
  }
}
