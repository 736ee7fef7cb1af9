// The editor: the screens on the real terminal, in the current folder.
#include <iostream>

#include "core/files/file_error.h"
#include "core/text/language_file.h"
#include "terminal/console/terminal_console.h"
#include "terminal/driver/driver.h"

namespace {

int report(const std::exception& error) {
  std::cerr << "dunmarrow-ce: " << error.what() << '\n';
  return 1;
}

}  // namespace

int main() {
  dm::FileSystem& files = dm::posixFileSystem();
  dm::RunState run;
  try {
    // Before anything is drawn: a missing table is reported on a plain terminal.
    run.tables = dm::loadLanguageFile(files, "language.dat");
  } catch (const dm::FileError& error) {
    return report(error);
  }
  try {
    // The console restores the terminal as it goes out of scope, so every
    // report below is written to a terminal in its normal state.
    dm::TerminalConsole con;
    const int status = dm::runEditor(con, files, run);
    con.closeShowingText();
    if (!con.restoreProblem().empty())
      std::cerr << "dunmarrow-ce: " << con.restoreProblem() << '\n';
    return status;
  } catch (const dm::Interrupted& interrupted) {
    // The terminal is back by now: the signal may end the program as it
    // would have without the editor.
    if (interrupted.mustRaiseAgain()) dm::endBySignal(interrupted.signal());
    return interrupted.exitStatus();
  } catch (const std::exception& error) {
    return report(error);
  }
}
