// A file system for tests of the error paths and of durability: it passes
// every call to the real one and can make one chosen call fail. On every
// run it checks, as a test failure at the offending call, that
// - every byte written lies inside room reserved in the same opening,
// - every file written is flushed after its last write and before it is
//   closed,
// - a file is renamed into place only after its data was flushed, and
//   nothing is written before the folder of a renamed file was flushed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"
#include "core/files/file_system.h"

namespace dm::test {

enum class FileOp {
  kOpen,
  kIdentity,
  kRead,
  kWrite,
  kReserve,
  kLock,
  kSync,
  kClose,
  kCreate,
  kRename,
  kRemove,
  kSyncFolder,
  kList,
  kOwnership,
  kSetOwnership
};

inline const char* opName(FileOp op) {
  switch (op) {
    case FileOp::kOpen:
      return "open";
    case FileOp::kIdentity:
      return "identity";
    case FileOp::kRead:
      return "read";
    case FileOp::kWrite:
      return "write";
    case FileOp::kReserve:
      return "reserve";
    case FileOp::kLock:
      return "lock";
    case FileOp::kSync:
      return "sync";
    case FileOp::kClose:
      return "close";
    case FileOp::kCreate:
      return "create";
    case FileOp::kRename:
      return "rename";
    case FileOp::kRemove:
      return "remove";
    case FileOp::kSyncFolder:
      return "sync folder";
    case FileOp::kList:
      return "list";
    case FileOp::kOwnership:
      return "ownership";
    case FileOp::kSetOwnership:
      return "set ownership";
  }
  return "?";
}

// Every operation a file can fail in, for tables of faults.
inline const std::vector<FileOp>& everyFileOp() {
  static const std::vector<FileOp> all = {
      FileOp::kOpen,    FileOp::kIdentity,  FileOp::kRead,        FileOp::kWrite,
      FileOp::kReserve, FileOp::kLock,      FileOp::kSync,        FileOp::kClose,
      FileOp::kCreate,  FileOp::kRename,    FileOp::kRemove,      FileOp::kSyncFolder,
      FileOp::kList,    FileOp::kOwnership, FileOp::kSetOwnership};
  return all;
}

// One operation as it was called.
struct FileCall {
  std::string path;
  FileOp op;
  bool operator==(const FileCall&) const = default;
};

class CheckedFileSystem : public ForwardingFileSystem {
 public:
  CheckedFileSystem() : ForwardingFileSystem(systemFileSystem()) {}
  // The n-th call (counted from 1) of op on path fails with errno_value. A
  // path that starts with "~" stands for every path that holds the rest
  // (the made-up names of temporary files).
  CheckedFileSystem(std::string path, FileOp op, int n, int errno_value = EIO)
      : ForwardingFileSystem(systemFileSystem()),
        faultPath_(std::move(path)),
        faultOp_(op),
        faultAt_(n),
        faultErrno_(errno_value) {}

  std::unique_ptr<OpenFile> open(const std::string& path, Access access) override;
  std::unique_ptr<OpenFile> createBeside(const std::string& path, std::string& created) override;
  std::vector<std::string> namesIn(const std::string& folder) override {
    before(folder, FileOp::kList);
    return real().namesIn(folder);
  }
  void rename(const std::string& from, const std::string& to) override {
    if (unsynced_.contains(from)) {
      ADD_FAILURE() << from << " renamed to " << to << " before its data was flushed";
    }
    before(to, FileOp::kRename);
    real().rename(from, to);
    unsyncedFolders_[folderOf(to)] = to;
  }
  void remove(const std::string& path) override {
    before(path, FileOp::kRemove);
    real().remove(path);
  }
  void syncFolderOf(const std::string& path) override {
    before(path, FileOp::kSyncFolder);
    real().syncFolderOf(path);
    unsyncedFolders_.erase(folderOf(path));
  }

  // Whether the fault has happened.
  bool fired() const { return fired_; }
  // Every call, in order.
  const std::vector<FileCall>& calls() const { return calls_; }
  // Files closed without a flush after their last write, one line each.
  const std::vector<std::string>& unflushed() const { return unflushed_; }
  // How many bytes the reads delivered, from every file.
  std::int64_t bytesRead() const { return bytesRead_; }

  // Called by the files before each operation; throws the fault.
  void before(const std::string& path, FileOp op) {
    calls_.push_back({path, op});
    if (fired_ || !faultOn(path) || op != faultOp_) return;
    if (++seen_ == faultAt_) {
      fired_ = true;
      // ENOMEM stands for an allocation that fails on the way, as operator
      // new reports it.
      if (faultErrno_ == ENOMEM) throw std::bad_alloc();
      throw systemFileError(path, opName(op), faultErrno_);
    }
  }
  void closedUnflushed(const std::string& path) {
    ADD_FAILURE() << path << " closed without a flush after its last write";
    unflushed_.push_back(path);
  }
  // Called by the files before each write and after each flush.
  void writing(const std::string& path) {
    for (const auto& [folder, renamed] : unsyncedFolders_) {
      ADD_FAILURE() << path << " written before the folder of " << renamed << " was flushed";
    }
    unsynced_.insert(path);
  }
  void flushed(const std::string& path) { unsynced_.erase(path); }
  void delivered(std::size_t bytes) { bytesRead_ += static_cast<std::int64_t>(bytes); }

 private:
  static FileSystem& real() { return systemFileSystem(); }
  bool faultOn(const std::string& path) const {
    if (faultPath_.starts_with('~')) return path.find(faultPath_.substr(1)) != std::string::npos;
    return path == faultPath_;
  }

  std::string faultPath_;
  FileOp faultOp_ = FileOp::kOpen;
  int faultAt_ = 0;
  int faultErrno_ = EIO;
  int seen_ = 0;
  bool fired_ = false;
  std::vector<FileCall> calls_;
  std::vector<std::string> unflushed_;
  std::set<std::string> unsynced_;  // files written since their last flush
  // Folders with a rename in them not yet on the disk, and the name renamed to.
  std::map<std::string, std::string> unsyncedFolders_;
  std::int64_t bytesRead_ = 0;
};

class CheckedFile : public OpenFile {
 public:
  CheckedFile(CheckedFileSystem& owner, std::string path, std::unique_ptr<OpenFile> real)
      : owner_(owner), path_(std::move(path)), real_(std::move(real)) {}
  ~CheckedFile() override = default;
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  std::int64_t size() override { return identity().size; }
  FileIdentity identity() override {
    owner_.before(path_, FileOp::kIdentity);
    return real_->identity();
  }
  std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) override {
    owner_.before(path_, FileOp::kRead);
    const std::size_t got = real_->readAt(pos, data);
    owner_.delivered(got);
    return got;
  }
  void writeAt(std::int64_t pos, std::span<const std::uint8_t> data) override {
    const std::int64_t end = pos + std::ssize(data);
    if (const std::int64_t outside = firstUnreserved(pos, end); outside < end) {
      ADD_FAILURE() << path_ << ": the write of bytes " << pos << " to " << end - 1
                    << " reaches byte " << outside
                    << ", which no reservation of this opening holds";
    }
    owner_.writing(path_);
    owner_.before(path_, FileOp::kWrite);
    dirty_ = true;
    real_->writeAt(pos, data);
  }
  void reserve(std::int64_t pos, std::int64_t length) override {
    owner_.before(path_, FileOp::kReserve);
    real_->reserve(pos, length);
    reserved_.emplace_back(pos, pos + length);
  }
  bool tryLock(LockKind kind) override {
    owner_.before(path_, FileOp::kLock);
    return real_->tryLock(kind);
  }
  FileOwnership ownership() override {
    owner_.before(path_, FileOp::kOwnership);
    return real_->ownership();
  }
  void setOwnership(const FileOwnership& wanted) override {
    owner_.before(path_, FileOp::kSetOwnership);
    real_->setOwnership(wanted);
  }
  void sync() override {
    owner_.before(path_, FileOp::kSync);
    real_->sync();
    dirty_ = false;
    owner_.flushed(path_);
  }
  // A file dropped without close is an error path's, which need not flush.
  void close() override {
    if (dirty_) owner_.closedUnflushed(path_);
    owner_.before(path_, FileOp::kClose);
    real_->close();
  }

 private:
  // The first byte from pos to end that no reservation holds; end when all are held.
  std::int64_t firstUnreserved(std::int64_t pos, std::int64_t end) const {
    for (bool moved = true; pos < end && moved;) {
      moved = false;
      for (const auto& [from, to] : reserved_) {
        if (from <= pos && pos < to) {
          pos = to;
          moved = true;
        }
      }
    }
    return std::min(pos, end);
  }

  CheckedFileSystem& owner_;
  std::string path_;
  std::unique_ptr<OpenFile> real_;
  bool dirty_ = false;
  std::vector<std::pair<std::int64_t, std::int64_t>> reserved_;  // from, end
};

inline std::unique_ptr<OpenFile> CheckedFileSystem::open(const std::string& path, Access access) {
  before(path, FileOp::kOpen);
  return std::make_unique<CheckedFile>(*this, path, real().open(path, access));
}

inline std::unique_ptr<OpenFile> CheckedFileSystem::createBeside(const std::string& path,
                                                                 std::string& created) {
  before(path, FileOp::kCreate);
  auto file = real().createBeside(path, created);
  return std::make_unique<CheckedFile>(*this, created, std::move(file));
}

}  // namespace dm::test
