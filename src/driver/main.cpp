// The editor: the driver's screens on the real terminal, in the current folder.
#include <iostream>

#include "console/terminal_console.h"
#include "driver/driver.h"
#include "files/file_error.h"
#include "text/language_file.h"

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
    run.langd = dm::loadLanguageFile(files, "language.dat");
  } catch (const dm::FileError& error) {
    return report(error);
  }
  try {
    // The console restores the terminal as it goes out of scope, so every
    // report below is written to a terminal in its normal state.
    dm::TerminalConsole con;
    const int status = dm::runEditor(con, files, run);
    con.closeShowingText();
    return status;
  } catch (const dm::Interrupted& interrupted) {
    return interrupted.exitStatus();
  } catch (const std::exception& error) {
    return report(error);
  }
}
