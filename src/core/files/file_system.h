// The file operations the programs need, behind an interface so that tests
// can make any one of them fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files/scan_reader.h"

namespace dm {

enum class Access { kReadOnly, kReadWrite };

enum class LockKind { kShared, kExclusive };

// What tells one state of a file from another: the file itself, its size,
// the time it was last written, and the time it last changed in any way
// (data, owner, permissions), which no program can set back as it can the
// time it was written.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Who owns a file and who may read and write it.
struct FileOwnership {
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t permissions = 0;  // the permission bits, 0777 at most
};

class OpenFile {
 public:
  virtual ~OpenFile() = default;
  virtual std::int64_t size() = 0;
  virtual FileIdentity identity() = 0;
  // Reads up to data.size() bytes at pos; returns how many the file had.
  virtual std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) = 0;
  virtual void writeAt(std::int64_t pos, std::span<const std::uint8_t> data) = 0;
  // A reader for a scan through the file's first size bytes in one
  // direction; by default one that goes through readAt.
  virtual std::unique_ptr<ScanReader> scanReader(std::int64_t size, ScanDirection direction);
  // Makes sure the disk has room for the bytes from pos on, length of them,
  // without changing the file's size, so that writing them cannot fail half
  // way for want of space. Throws FileError when there is none.
  virtual void reserve(std::int64_t pos, std::int64_t length) = 0;
  // An advisory lock held until the file is closed; false when another
  // process holds one that excludes it.
  virtual bool tryLock(LockKind kind) = 0;
  virtual FileOwnership ownership() = 0;
  // Gives the file the owner and group where the process may (otherwise
  // they stay as they are, which is no error), then the permission bits;
  // those of the group only when the group is the one given, so that no
  // other group gains what it was meant to have.
  virtual void setOwnership(const FileOwnership& wanted) = 0;
  // Puts what was written on the disk.
  virtual void sync() = 0;
  // Closing reports its failure; a file dropped without close() is closed
  // quietly, as on an error path.
  virtual void close() = 0;
};

// What a program is given to read, read once from its start to its end.
class InputStream {
 public:
  virtual ~InputStream() = default;
  // How the reports name it: its path, or "standard input".
  virtual const std::string& name() const = 0;
  // Up to data.size() bytes of what comes next; 0 at the end. Throws
  // FileError naming the stream.
  virtual std::size_t readSome(std::span<std::uint8_t> data) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Throws FileError ("DIR: No such file or directory", "DIR is not a
  // folder") unless folder names a folder: the saves are never looked for
  // anywhere else.
  virtual void requireFolder(const std::string& folder) = 0;
  // A regular file of that name exists (directories and the like do not count).
  virtual bool isRegularFile(const std::string& path) = 0;
  // Whether anything at all has the name, a link that leads nowhere included.
  virtual bool exists(const std::string& path) = 0;
  // Opens a regular file; throws FileError when the file cannot be opened or
  // is no regular file. Never waits for a writer (a named pipe, a device).
  virtual std::unique_ptr<OpenFile> open(const std::string& path, Access access) = 0;
  // Creates a new file with a name of its own beside path, for writing,
  // only the process's own user may read; its name (see isMadeBeside) goes
  // into created.
  virtual std::unique_ptr<OpenFile> createBeside(const std::string& path, std::string& created) = 0;
  // The names of what a folder holds, "." and ".." left out.
  virtual std::vector<std::string> namesIn(const std::string& folder) = 0;
  // Moves from over to in one step, as the file system allows.
  virtual void rename(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  // Puts the folder that holds path on the disk, a rename in it included.
  virtual void syncFolderOf(const std::string& path) = 0;
  // A file of any kind (a pipe or a terminal too), or standard input for
  // "-", to read from its start.
  virtual std::unique_ptr<InputStream> openToRead(const std::string& path) = 0;
  // Creates the file, or replaces all it holds, with bytes; for "-" writes
  // them to standard output, which stays open.
  virtual void writeWhole(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
};

// Another file system's calls, passed on as they are: the base of those
// that change a few of them (tests that make calls fail, the reading-only
// one below).
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& files) : files_(files) {}

  void requireFolder(const std::string& folder) override { files_.requireFolder(folder); }
  bool isRegularFile(const std::string& path) override { return files_.isRegularFile(path); }
  bool exists(const std::string& path) override { return files_.exists(path); }
  std::unique_ptr<OpenFile> open(const std::string& path, Access access) override {
    return files_.open(path, access);
  }
  std::unique_ptr<OpenFile> createBeside(const std::string& path, std::string& created) override {
    return files_.createBeside(path, created);
  }
  std::vector<std::string> namesIn(const std::string& folder) override {
    return files_.namesIn(folder);
  }
  void rename(const std::string& from, const std::string& to) override { files_.rename(from, to); }
  void remove(const std::string& path) override { files_.remove(path); }
  void syncFolderOf(const std::string& path) override { files_.syncFolderOf(path); }
  std::unique_ptr<InputStream> openToRead(const std::string& path) override {
    return files_.openToRead(path);
  }
  void writeWhole(const std::string& path, std::span<const std::uint8_t> bytes) override {
    files_.writeWhole(path, bytes);
  }

 protected:
  FileSystem& forwardedTo() const { return files_; }

 private:
  FileSystem& files_;
};

// Another file system with every file opened for reading only, whatever is
// asked: for what a run only reads, so that a save one may read but not
// write (a copy of the examples) can be searched and read. It creates,
// renames, removes and writes nothing.
class ReadingFileSystem final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  std::unique_ptr<OpenFile> open(const std::string& path, Access) override {
    return forwardedTo().open(path, Access::kReadOnly);
  }
  std::unique_ptr<OpenFile> createBeside(const std::string& path, std::string&) override {
    throw refused(path);
  }
  void rename(const std::string&, const std::string& to) override { throw refused(to); }
  void remove(const std::string& path) override { throw refused(path); }
  void syncFolderOf(const std::string&) override {}
  void writeWhole(const std::string& path, std::span<const std::uint8_t>) override {
    throw refused(path);
  }

 private:
  static std::logic_error refused(const std::string& path) {
    return std::logic_error("a run that only reads would change " + path);
  }
};

// The file system of the platform the program runs on (the POSIX one, or
// another platform's: docs/platforms.md). The calls that a signal cuts
// short are tried again; beforeRetry, when given, is called first and may
// throw to end the program instead.
std::unique_ptr<FileSystem> makeSystemFileSystem(std::function<void()> beforeRetry = {});

// The system's file system for programs and tests that need no signal check.
FileSystem& systemFileSystem();

// Whether name is one that createBeside(path) gives a file: a dot, the
// name of path, a dot and six ASCII letters or digits
// (".save0.sav.bak.Xy3kQ9"); every platform names them so.
bool isMadeBeside(const std::string& name, const std::string& path);
// What such a name begins with: ".save0.sav.bak.".
std::string madeBesidePrefix(const std::string& path);

// Takes the room for the bytes from pos on, length of them, where the system
// has no call that reserves it: writing the bytes that are there takes the
// room as well and changes nothing. A failure is the FileError of a write
// of path that says nothing was written.
void reserveByRewriting(OpenFile& file, const std::string& path, std::int64_t pos,
                        std::int64_t length);

// n bytes at pos; bytes at or past the end of the file read as 0.
std::vector<std::uint8_t> readPadded(OpenFile& file, std::int64_t pos, std::size_t n);

}  // namespace dm
