/*
 * Wraps standard output and standard error in streams and passes them with the arguments to
 * runLangTool, whose result becomes the exit status.
 */
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/files/program_arguments.h"
#include "core/files/program_output.h"
#include "lang/lang_tool.h"

int main(int argc, char** argv) {
  dm::ProgramOutput outBuffer(STDOUT_FILENO);
  dm::ProgramOutput errBuffer(STDERR_FILENO);
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  const std::vector<std::string> args = dm::programArguments(argc, argv);
  return dm::runLangTool(args, out, err);
}
