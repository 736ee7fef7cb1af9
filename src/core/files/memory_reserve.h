// Memory kept back from a program's start for the report of an allocation
// that fails. An exception takes memory of its own: without some kept back,
// a failure where almost none is left ends the program in std::terminate
// instead of with its report.
#pragma once

namespace dm {

// Runs a program's main, run(argc, argv), with memory kept back: the first
// allocation that fails gives it back and fails, so that the exception and
// the report that follow have room. Returns what run returns, or 1 after
// "PROGRAM: out of memory" on standard error where run could not report it
// itself ("; nothing was written" when not even the reserve could be had).
int runWithMemoryReserve(const char* program, int (*run)(int, char**), int argc, char** argv);

}  // namespace dm
