// The editor in a web page: it has no main, and the page starts a run each
// time the player opens a folder of saves, and waits for its exit status. The folder is the
// run's own ("."); the bundled language.dat is where the page's host puts
// the data folders. What the run prints, the lines after the farewell and
// the error reports, goes to the page.
#include <emscripten.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/files/data_lookup.h"
#include "core/files/program_output.h"
#include "terminal/console/interrupted.h"
#include "terminal/driver/editor_program.h"

extern "C" EMSCRIPTEN_KEEPALIVE int dm_web_run_editor() {
  const auto files = dm::makeSystemFileSystem();
  const dm::EditorEnvironment environment{*files, dm::dataPlacesOfThisProcess(".", ""),
                                          dm::openRealTerminal, dm::endBySignal};
  dm::ProgramOutput outBuffer(STDOUT_FILENO);
  dm::ProgramOutput errBuffer(STDERR_FILENO);
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  return dm::runEditorProgram(std::vector<std::string>{}, environment, out, err);
}
