/*
 * Wraps standard output and standard error in streams, passes the arguments without the program
 * name to runLangTool and returns its status.
 */
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/files/program_output.h"
#include "lang/lang_tool.h"

int main(int argc, char** argv) {
  dm::ProgramOutput outBuffer(STDOUT_FILENO);
  dm::ProgramOutput errBuffer(STDERR_FILENO);
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return dm::runLangTool(args, out, err);
}
