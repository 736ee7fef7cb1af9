// The file system of the web platform: every call goes to the host
// (core/files/web_host.h), which is the folder the player chose in the
// browser, or node's own files for the tools and the tests.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"
#include "core/files/file_system.h"
#include "core/files/web_host.h"

namespace dm {
namespace {

// dm_host_read and dm_host_read_some answer with a double; a negative one is turned into this int,
// so that require can judge it by its sign.
constexpr int kFailed = -1;

// Why something that is there is no regular file, as the report says it.
FileError notRegular(const std::string& path, const std::string& code) {
  // open passes only EISDIR and ENOTREG here, so the general words below are for ENOTREG.
  if (code == "EISDIR") return FileError::withMessage(path, "open", path + " is a directory");
  return FileError::withMessage(path, "open", path + " is not a regular file");
}

// The reason is that of the host's last failure, so this must come right after the call it checks,
// before another call to the host.
void require(int result, const std::string& path, const std::string& operation) {
  if (result < 0) throw hostFileError(path, operation);
}

// Lengths and positions cross to the host as doubles, which hold whole numbers exactly up to 2^53.
double sizeOf(std::size_t bytes) { return static_cast<double>(bytes); }

// Owns the host's file number. A copy would close the same number twice, so copying is deleted.
class WebFile final : public OpenFile {
 public:
  WebFile(std::string path, int file) : path_(std::move(path)), file_(file) {}
  ~WebFile() override {
    // A destructor must not throw, so a failure here goes unreported; call close() to learn of
    // one.
    if (file_ >= 0) dm_host_close(file_);
  }
  WebFile(const WebFile&) = delete;
  WebFile& operator=(const WebFile&) = delete;

  std::int64_t size() override { return identity().size; }

  FileIdentity identity() override {
    // The host fills these in the order of FileIdentity's fields; the third is the size, which
    // size() returns.
    double numbers[7] = {};
    require(dm_host_identity(file_, numbers), path_, "read the size of");
    const auto whole = [&](int k) { return static_cast<std::int64_t>(numbers[k]); };
    return {static_cast<std::uint64_t>(numbers[0]),
            static_cast<std::uint64_t>(numbers[1]),
            whole(2),
            whole(3),
            whole(4),
            whole(5),
            whole(6)};
  }

  std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) override {
    const double got =
        dm_host_read(file_, static_cast<double>(pos), data.data(), sizeOf(data.size()));
    // A failure must throw before the cast below, since turning a negative double into an unsigned
    // number is undefined.
    require(got < 0 ? kFailed : 0, path_, "read");
    return static_cast<std::size_t>(got);
  }

  void writeAt(std::int64_t pos, std::span<const std::uint8_t> data) override {
    require(dm_host_write(file_, static_cast<double>(pos), data.data(), sizeOf(data.size())), path_,
            "write");
  }

  void reserve(std::int64_t pos, std::int64_t length) override {
    // Nothing to reserve counts as success, without asking the host.
    if (length <= 0) return;
    if (dm_host_reserve(file_, static_cast<double>(pos), static_cast<double>(length)) < 0) {
      throw FileError(path_, "write", nothingWritten(hostFileError(path_, "write").reason()));
    }
  }

  bool tryLock(LockKind kind) override {
    // 1 means the lock was taken, 0 that it was not, which is returned as false; only a negative
    // answer throws.
    const int taken = dm_host_lock(file_, kind == LockKind::kExclusive ? 1 : 0);
    require(taken, path_, "lock");
    return taken == 1;
  }

  FileOwnership ownership() override {
    double numbers[3] = {};
    require(dm_host_ownership(file_, numbers), path_, "read the owner of");
    // Keeps the nine permission bits and drops the file type and special bits: 0100644 becomes
    // 0644.
    return {static_cast<std::uint32_t>(numbers[0]), static_cast<std::uint32_t>(numbers[1]),
            static_cast<std::uint32_t>(numbers[2]) & 0777U};
  }

  void setOwnership(const FileOwnership& wanted) override {
    require(dm_host_set_ownership(file_, wanted.owner, wanted.group, wanted.permissions & 0777U),
            path_, "set the permissions of");
  }

  void sync() override { require(dm_host_sync(file_), path_, "flush"); }

  void close() override {
    const int file = file_;
    // Cleared before the host is asked, so that when a failed close throws, the destructor does
    // not close the number again. A second close() does nothing.
    file_ = -1;
    if (file >= 0) require(dm_host_close(file), path_, "close");
  }

 private:
  std::string path_;
  int file_;
};

class WebInput final : public InputStream {
 public:
  WebInput(std::string name, int file) : name_(std::move(name)), file_(file) {}
  ~WebInput() override { dm_host_close(file_); }
  WebInput(const WebInput&) = delete;
  WebInput& operator=(const WebInput&) = delete;

  const std::string& name() const override { return name_; }
  // May give less than data holds; readInput calls it again until it gives 0, which it takes as
  // the end.
  std::size_t readSome(std::span<std::uint8_t> data) override {
    const double got = dm_host_read_some(file_, data.data(), sizeOf(data.size()));
    require(got < 0 ? kFailed : 0, name_, "read");
    return static_cast<std::size_t>(got);
  }

 private:
  std::string name_;
  int file_;
};

class WebFileSystem final : public FileSystem {
 public:
  void requireFolder(const std::string& folder) override {
    // Links are followed, so a link to a folder passes.
    const int kind = dm_host_stat(folder.c_str(), 1);
    if (kind < 0) {
      throw FileError::withMessage(folder, "open", folder + ": " + hostErrorReason());
    }
    // A missing name is an answer of dm_host_stat, not a failure, so the host has no error to tell
    // and the text is made here.
    if (kind == static_cast<int>(HostKind::kNone)) {
      throw FileError::withMessage(folder, "open", folder + ": " + std::strerror(ENOENT));
    }
    if (kind != static_cast<int>(HostKind::kFolder)) {
      throw FileError::withMessage(folder, "open", folder + " is not a folder");
    }
  }

  bool isRegularFile(const std::string& path) override {
    // A failed look gives -1, which equals no kind, so it reads as false and does not throw.
    return dm_host_stat(path.c_str(), 1) == static_cast<int>(HostKind::kFile);
  }

  bool exists(const std::string& path) override {
    // Looks at a link itself, so one that leads nowhere still exists; open relies on this. Both
    // kNone and a failure give false.
    const int kind = dm_host_stat(path.c_str(), 0);
    return kind > static_cast<int>(HostKind::kNone);
  }

  std::unique_ptr<OpenFile> open(const std::string& path, Access access) override {
    const int file = dm_host_open(path.c_str(), access == Access::kReadWrite ? 1 : 0);
    if (file >= 0) return std::make_unique<WebFile>(path, file);
    // Taken before exists() below makes another call to the host.
    const std::string code = hostErrorCode();
    if (code == "EISDIR" || code == "ENOTREG") throw notRegular(path, code);
    // Opening follows the link and exists() does not: not found by the one but there for the other
    // means a dangling link.
    if (code == "ENOENT" && exists(path)) {
      throw FileError(path, "open",
                      std::string(std::strerror(ENOENT)) + " (a link to a file that is not there)");
    }
    throw hostFileError(path, "open");
  }

  std::unique_ptr<OpenFile> createBeside(const std::string& path, std::string& created) override {
    const std::string prefix = joinPath(folderOf(path), madeBesidePrefix(path));
    const int file = dm_host_create_beside(prefix.c_str());
    // No name was made, so XXXXXX stands for the ending the host was to choose.
    if (file < 0) throw hostFileError(prefix + "XXXXXX", "create");
    created = takeHostText(dm_host_path_of(file));
    return std::make_unique<WebFile>(created, file);
  }

  std::vector<std::string> namesIn(const std::string& folder) override {
    int count = 0;
    // The names stand one after another, each ended by a NUL. For "a" and "bc" count is 2, and at
    // moves on by 2 bytes to reach "bc". A null list means failure, so an empty folder needs a
    // list that is not null.
    char* const list = dm_host_list(folder.c_str(), &count);
    if (list == nullptr) throw hostFileError(folder, "list");
    std::vector<std::string> names;
    const char* at = list;
    for (int k = 0; k < count; ++k) {
      names.emplace_back(at);
      at += names.back().size() + 1;
    }
    std::free(list);
    return names;
  }

  void rename(const std::string& from, const std::string& to) override {
    require(dm_host_rename(from.c_str(), to.c_str()), to, "replace");
  }

  void remove(const std::string& path) override {
    // A file that is already gone counts as removed.
    if (dm_host_remove(path.c_str()) < 0 && hostErrorCode() != "ENOENT") {
      throw hostFileError(path, "remove");
    }
  }

  void syncFolderOf(const std::string& path) override {
    const std::string folder = folderOf(path);
    require(dm_host_sync_folder(folder.c_str()), folder, "flush");
  }

  std::unique_ptr<InputStream> openToRead(const std::string& path) override {
    // "-" goes to the host as it is; only the name used in reports is changed.
    const int file = dm_host_open_input(path.c_str());
    require(file, path, "open");
    return std::make_unique<WebInput>(path == "-" ? "standard input" : path, file);
  }

  void writeWhole(const std::string& path, std::span<const std::uint8_t> bytes) override {
    require(dm_host_write_whole(path.c_str(), bytes.data(), sizeOf(bytes.size())), path, "write");
  }
};

}  // namespace

// Frees the text after copying it, so a pointer may be passed here only once.
std::string takeHostText(char* text) {
  if (text == nullptr) return {};
  std::string taken(text);
  std::free(text);
  return taken;
}

std::string hostErrorCode() { return takeHostText(dm_host_error_code()); }

// Numbers of errno differ between systems, so codes are matched by name and give this C library's
// number.
int errnoOfHostCode(const std::string& code) {
  struct Known {
    const char* code;
    int number;
  };
  static constexpr Known kKnown[] = {
      {"ENOENT", ENOENT},   {"EACCES", EACCES}, {"EPERM", EPERM},   {"EISDIR", EISDIR},
      {"ENOTDIR", ENOTDIR}, {"EEXIST", EEXIST}, {"ENOSPC", ENOSPC}, {"EROFS", EROFS},
      {"EBUSY", EBUSY},     {"EIO", EIO},       {"ELOOP", ELOOP},   {"ENAMETOOLONG", ENAMETOOLONG},
      {"EINVAL", EINVAL},   {"EBADF", EBADF},   {"EAGAIN", EAGAIN}, {"EFBIG", EFBIG},
      {"EDQUOT", EDQUOT},   {"EMFILE", EMFILE}, {"ENXIO", ENXIO},   {"EXDEV", EXDEV}};
  for (const Known& known : kKnown) {
    if (code == known.code) return known.number;
  }
  return 0;
}

// "ENOENT" gives the system's text. "ENOTREG" is not in the table, so the host's message is used,
// or the code itself when that is empty.
std::string hostErrorReason() {
  const std::string code = hostErrorCode();
  if (const int number = errnoOfHostCode(code)) return std::strerror(number);
  std::string message = takeHostText(dm_host_error_message());
  return message.empty() ? code : message;
}

FileError hostFileError(const std::string& path, const std::string& operation) {
  return FileError(path, operation, hostErrorReason());
}

std::unique_ptr<FileSystem> makeSystemFileSystem(std::function<void()>) {
  // No call of the host is cut short by a signal: there are none.
  return std::make_unique<WebFileSystem>();
}

FileSystem& systemFileSystem() {
  // Made at the first call and shared by all later callers.
  static WebFileSystem files;
  return files;
}

}  // namespace dm
