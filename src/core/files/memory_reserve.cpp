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

void writeAll(const char* text) {
  for (std::size_t left = std::strlen(text); left > 0;) {
    const ssize_t put = ::write(STDERR_FILENO, text, left);
    if (put <= 0) return;
    text += put;
    left -= static_cast<std::size_t>(put);
  }
}

}  // namespace

MemoryReserve::MemoryReserve() : held_(true) {
  gReserve = std::malloc(kReserve);
  held_ = gReserve != nullptr;
  if (held_) std::set_new_handler(onNoMemory);
}

MemoryReserve::~MemoryReserve() {
  std::set_new_handler(nullptr);
  std::free(gReserve.exchange(nullptr));
}

int reportNoMemory(const char* program, bool beforeAnything) {
  writeAll(program);
  writeAll(beforeAnything ? ": out of memory; nothing was written\n" : ": out of memory\n");
  return 1;
}

}  // namespace dm
