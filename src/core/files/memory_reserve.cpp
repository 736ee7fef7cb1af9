#include "core/files/memory_reserve.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace dm {
namespace {

// Room for an exception, its message and the report of it; below the size
// that malloc takes straight from the system, so that it goes back to the
// heap that the small allocations come from.
constexpr std::size_t kReserve = std::size_t{64} << 10;

// A new handler has no place to keep anything but static storage.
constinit std::atomic<void*> gReserve{nullptr};

void onNoMemory() {
  std::free(gReserve.exchange(nullptr));
  throw std::bad_alloc();
}

// Without any memory of its own.
void writeAll(const char* text) {
  for (std::size_t left = std::strlen(text); left > 0;) {
#if defined(_WIN32)
    // Windows' write takes a count of 32 bits; these texts are short.
    const ssize_t put = ::write(STDERR_FILENO, text, static_cast<unsigned int>(left));
#else
    const ssize_t put = ::write(STDERR_FILENO, text, left);
#endif
    if (put <= 0) return;
    text += put;
    left -= static_cast<std::size_t>(put);
  }
}

int reportNoMemory(const char* program, const char* rest) {
  writeAll(program);
  writeAll(": out of memory");
  writeAll(rest);
  return 1;
}

// The reserve for the length of a run.
class Reserve {
 public:
  Reserve() {
    gReserve = std::malloc(kReserve);
    held_ = gReserve != nullptr;
    if (held_) std::set_new_handler(onNoMemory);
  }
  ~Reserve() {
    std::set_new_handler(nullptr);
    std::free(gReserve.exchange(nullptr));
  }
  Reserve(const Reserve&) = delete;
  Reserve& operator=(const Reserve&) = delete;
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

}  // namespace

int runWithMemoryReserve(const char* program, int (*run)(int, char**), int argc, char** argv) {
  const Reserve reserve;
  if (!reserve.held()) return reportNoMemory(program, "; nothing was written\n");
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Where the run had no room left to report it itself.
    return reportNoMemory(program, "\n");
  }
}

}  // namespace dm
