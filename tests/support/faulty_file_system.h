// A file system that fails one chosen operation, for tests of the error paths.
#pragma once

#include <cerrno>
#include <memory>
#include <string>

#include "core/files/file_error.h"
#include "core/files/file_system.h"

namespace dm::test {

enum class FileOp { kOpen, kSize, kRead, kWrite, kSync, kClose };

inline const char* opName(FileOp op) {
  switch (op) {
    case FileOp::kOpen:
      return "open";
    case FileOp::kSize:
      return "size";
    case FileOp::kRead:
      return "read";
    case FileOp::kWrite:
      return "write";
    case FileOp::kSync:
      return "sync";
    case FileOp::kClose:
      return "close";
  }
  return "?";
}

// Passes every call to the real file system, except the n-th call (counted
// from 1) of the chosen operation on the chosen file, which fails with EIO.
class FaultyFileSystem : public FileSystem {
 public:
  FaultyFileSystem(std::string path, FileOp op, int n) : path_(std::move(path)), op_(op), n_(n) {}

  bool isRegularFile(const std::string& path) override {
    return posixFileSystem().isRegularFile(path);
  }
  std::unique_ptr<OpenFile> open(const std::string& path, Access access) override;

  // Whether the fault has happened.
  bool fired() const { return fired_; }
  // Called by the files before each operation.
  void before(const std::string& path, FileOp op) {
    if (path != path_ || op != op_ || fired_) return;
    if (++seen_ == n_) {
      fired_ = true;
      throw systemFileError(path, opName(op), EIO);
    }
  }

 private:
  std::string path_;
  FileOp op_;
  int n_;
  int seen_ = 0;
  bool fired_ = false;
};

class FaultyFile : public OpenFile {
 public:
  FaultyFile(FaultyFileSystem& owner, std::string path, std::unique_ptr<OpenFile> real)
      : owner_(owner), path_(std::move(path)), real_(std::move(real)) {}

  std::int64_t size() override {
    owner_.before(path_, FileOp::kSize);
    return real_->size();
  }
  std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) override {
    owner_.before(path_, FileOp::kRead);
    return real_->readAt(pos, data);
  }
  void writeAt(std::int64_t pos, std::span<const std::uint8_t> data) override {
    owner_.before(path_, FileOp::kWrite);
    real_->writeAt(pos, data);
  }
  void sync() override {
    owner_.before(path_, FileOp::kSync);
    real_->sync();
  }
  void close() override {
    owner_.before(path_, FileOp::kClose);
    real_->close();
  }

 private:
  FaultyFileSystem& owner_;
  std::string path_;
  std::unique_ptr<OpenFile> real_;
};

inline std::unique_ptr<OpenFile> FaultyFileSystem::open(const std::string& path, Access access) {
  before(path, FileOp::kOpen);
  return std::make_unique<FaultyFile>(*this, path, posixFileSystem().open(path, access));
}

}  // namespace dm::test
