// What the fuzz targets share: a way to fail loudly, a scratch folder per
// process (kept across runs, removed at exit), and a file system that keeps
// the editor's plain file names inside that folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_system.h"
#include "core/files/whole_file.h"

namespace dm::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A broken invariant is a crash to libFuzzer: it keeps the input that did it.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

#define DM_FUZZ_CHECK(condition) \
  ((condition) ? void(0) : ::dm::fuzz::fail(#condition, __FILE__, __LINE__))

class ScratchDir {
 public:
  ScratchDir() {
    // Files in memory where there is such a place: the targets write one
    // for every input.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "dm-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The one folder of this process, made on first use.
inline const ScratchDir& scratchDir() {
  static const ScratchDir dir;
  return dir;
}

inline void writeFile(const std::string& path, const Bytes& bytes) { writeWholeFile(path, bytes); }

inline Bytes readFile(const std::string& path) { return readWholeFile(path); }

// The real file system, with every name taken inside the scratch folder, as
// the editor takes its names inside the current folder.
class ScratchFileSystem : public ForwardingFileSystem {
 public:
  ScratchFileSystem() : ForwardingFileSystem(systemFileSystem()) {}
  void requireFolder(const std::string& name) override {
    real().requireFolder(scratchDir().file(name));
  }
  bool isRegularFile(const std::string& name) override {
    return real().isRegularFile(scratchDir().file(name));
  }
  bool exists(const std::string& name) override { return real().exists(scratchDir().file(name)); }
  std::unique_ptr<OpenFile> open(const std::string& name, Access access) override {
    return real().open(scratchDir().file(name), access);
  }
  std::unique_ptr<OpenFile> createBeside(const std::string& name, std::string& created) override {
    return real().createBeside(scratchDir().file(name), created);
  }
  std::vector<std::string> namesIn(const std::string& folder) override {
    return real().namesIn(scratchDir().file(folder));
  }
  void rename(const std::string& from, const std::string& to) override {
    real().rename(scratchDir().file(from), scratchDir().file(to));
  }
  void remove(const std::string& name) override { real().remove(scratchDir().file(name)); }
  void syncFolderOf(const std::string& name) override {
    real().syncFolderOf(scratchDir().file(name));
  }
  std::unique_ptr<InputStream> openToRead(const std::string& name) override {
    return real().openToRead(scratchDir().file(name));
  }
  void writeWhole(const std::string& name, std::span<const std::uint8_t> bytes) override {
    real().writeWhole(scratchDir().file(name), bytes);
  }

 private:
  static FileSystem& real() { return systemFileSystem(); }
};

}  // namespace dm::fuzz
