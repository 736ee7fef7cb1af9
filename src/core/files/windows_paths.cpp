// Paths and data places on Windows: "\" and "/" part a path, a drive
// ("C:\") or a share ("\\server\share\") starts an absolute one, ";" parts
// a list of folders; the table is looked for in the folder of the saves,
// then in %APPDATA%\dunmarrow-ce, then beside the program, where a zip
// unpacked puts it. The arguments come from the command line in UTF-16.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/files/data_lookup.h"
#include "core/files/file_paths.h"
#include "core/files/program_arguments.h"
#include "core/files/windows_system.h"

namespace dm {
namespace {

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool startsWithDrive(std::string_view path) {
  return path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':';
}

// Where the part of path that starts at from ends: at its separator, or at
// the end.
std::size_t endOfPart(std::string_view path, std::size_t from) {
  while (from < path.size() && !isPathSeparator(path[from])) ++from;
  return from;
}

std::string environment(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return utf8Of(value);
    }
    value.resize(length);
  }
}

// The folder of the file this process was started from; empty when the
// system does not say.
std::string folderOfThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return folderOf(utf8Of(path));
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

char pathSeparator() { return '\\'; }

bool isAbsolutePath(std::string_view path) {
  if (startsWithDrive(path)) return path.size() > 2 && isPathSeparator(path[2]);
  return path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]);
}

std::size_t rootLength(std::string_view path) {
  if (startsWithDrive(path)) return path.size() > 2 && isPathSeparator(path[2]) ? 3 : 2;
  if (path.empty() || !isPathSeparator(path[0])) return 0;
  if (path.size() < 2 || !isPathSeparator(path[1])) return 1;
  // \\server\share\ (and \\?\C:\, read the same way)
  const std::size_t server = endOfPart(path, 2);
  if (server == path.size()) return server;
  const std::size_t share = endOfPart(path, server + 1);
  return share == path.size() ? share : share + 1;
}

bool mayStandInAName(char c) {
  // Bytes of 0x80 and more are parts of UTF-8 characters, which names take.
  if (static_cast<unsigned char>(c) < 0x20) return false;
  return std::string_view(R"(<>:"/\|?*)").find(c) == std::string_view::npos;
}

char pathListSeparator() { return ';'; }

std::string defaultDataFolders() { return {}; }

// From the command line in UTF-16, whatever the code page that main's
// arguments were made in.
std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** const words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return argumentsAsMainHasThem(argc, argv);
  std::vector<std::string> arguments;
  for (int k = 1; k < count; ++k) arguments.push_back(utf8Of(words[k]));
  LocalFree(words);
  return arguments;
}

DataPlaces dataPlacesOfThisProcess(const std::string& workFolder,
                                   const std::string& installedData) {
  DataPlaces places;
  places.workFolder = workFolder;
  places.dataHome = environment(L"APPDATA");
  places.programFolder = folderOfThisProgram();
  places.installedData = installedData;
  return places;
}

}  // namespace dm
