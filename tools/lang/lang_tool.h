// The commands of dunmarrow-lang, apart from its main so that the tests can
// run them in the same process.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace dm {

// args are the arguments after the program name. Returns the exit status:
// 0 done, 1 the command failed (refused source, errors found, a file that
// cannot be read or written, the output included), 2 a usage error.
int runLangTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace dm
