// Node mounts no file system: the tests that need one of their own (a
// small disk that fills up) are skipped as they are without root.
#include <sys/mount.h>

#include <cerrno>

extern "C" int mount(const char*, const char*, const char*, unsigned long, const void*) {
  errno = EPERM;
  return -1;
}

extern "C" int umount(const char*) {
  errno = EINVAL;
  return -1;
}
