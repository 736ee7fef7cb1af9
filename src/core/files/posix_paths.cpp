// Data places on the POSIX systems (what parts a path is slash_paths.cpp's):
// the data folders follow the XDG base directory rules, and the program
// knows the file it was started from as the system tells it, and its
// arguments as main has them.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/data_lookup.h"
#include "core/files/file_paths.h"
#include "core/files/program_arguments.h"

#if defined(__APPLE__)
#include <mach-o/dyld.h>

#include <climits>
#elif defined(__FreeBSD__)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

namespace dm {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The file this process was started from; empty when the system does not say.
std::string thisProgram() {
#if defined(__APPLE__)
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
  path.resize(path.find('\0'));
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
#elif defined(__FreeBSD__)
  int name[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
  std::string path(4096, '\0');
  std::size_t size = path.size();
  if (::sysctl(name, 4, path.data(), &size, nullptr, 0) != 0 || size == 0) return {};
  path.resize(size - 1);
  return path;
#else
  // Linux; NetBSD has the same link as /proc/curproc/exe.
  for (const char* link : {"/proc/self/exe", "/proc/curproc/exe"}) {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink(link, path.data(), path.size() - 1);
    if (length > 0) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
  }
  return {};
#endif
}

std::string folderOfThisProgram() {
  const std::string path = thisProgram();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string defaultDataFolders() { return "/usr/local/share:/usr/share"; }

std::vector<std::string> programArguments(int argc, char** argv) {
  return argumentsAsMainHasThem(argc, argv);
}

DataPlaces dataPlacesOfThisProcess(const std::string& workFolder,
                                   const std::string& installedData) {
  return {workFolder,
          environment("XDG_DATA_HOME"),
          environment("HOME"),
          environment("XDG_DATA_DIRS"),
          folderOfThisProgram(),
          installedData};
}

}  // namespace dm
