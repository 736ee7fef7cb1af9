// Memory kept back from a program's start for the report of an allocation
// that fails. An exception takes memory of its own: without some kept back,
// a failure where almost none is left ends the program in std::terminate
// instead of with its report.
#pragma once

namespace dm {

// One, at the top of a program's main. The first allocation that fails
// gives the reserve back and fails, so that the exception and the report
// that follow have room.
class MemoryReserve {
 public:
  MemoryReserve();
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // False when not even the reserve could be had: the program can do
  // nothing, and should say so with reportNoMemory.
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

// "PROGRAM: out of memory" on standard error, with no memory of its own,
// and "; nothing was written" before anything was begun; returns the exit
// status, 1.
int reportNoMemory(const char* program, bool beforeAnything);

}  // namespace dm
