// Preloaded into a program (LD_PRELOAD), makes each of its positioned writes
// wait DM_WRITE_DELAY_US microseconds first, so that a kill at a random
// moment is likely to fall between two writes.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);

void waitBeforeTheWrite() {
  const char* delay = std::getenv("DM_WRITE_DELAY_US");
  if (delay != nullptr) ::usleep(static_cast<useconds_t>(std::strtoul(delay, nullptr, 10)));
}

Pwrite next(const char* name) { return reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t pos) {
  static const Pwrite real = next("pwrite");
  waitBeforeTheWrite();
  return real(fd, data, size, pos);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off_t pos) {
  static const Pwrite real = next("pwrite64");
  waitBeforeTheWrite();
  return real(fd, data, size, pos);
}
