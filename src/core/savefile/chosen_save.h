// The save that a run edits: held against other editors from the moment it
// is chosen, and written only while it is the file that was read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_system.h"

namespace dm {

// One place of the save whose bytes a write changes.
struct ByteChange {
  std::int64_t offset = 0;
  std::string field;  // what the bytes hold: "life", "balance" ...
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
  bool operator==(const ByteChange&) const = default;
};
using ChangeList = std::vector<ByteChange>;

// The operation of the FileError when the backup cannot be made.
inline constexpr const char* kBackupOperation = "back up";

// The bytes that differ, over all the places.
std::size_t changedByteCount(const ChangeList& changes);

class ChosenSave {
 public:
  // Takes the lock: exclusive for a run that may write, shared for one that
  // only reads. Throws FileError ("save0.sav is open in another editor")
  // when another run holds a lock that excludes it.
  ChosenSave(FileSystem& files, std::string path, LockKind lock = LockKind::kExclusive);

  // Before the first write, copy the save to its backup (save2.sav.bak):
  // through a new file beside it that is flushed and then renamed over the
  // old backup, so that a crash leaves one backup or the other, whole.
  void keepBackup() { backUp_ = true; }
  // Where the backup went, once this run made it.
  const std::string& backupPath() const { return backupMade_; }
  ~ChosenSave();
  ChosenSave(const ChosenSave&) = delete;
  ChosenSave& operator=(const ChosenSave&) = delete;

  const std::string& path() const { return path_; }
  FileSystem& files() const { return files_; }
  // The save as held since it was chosen, to read the bytes a write would
  // change; a file put in its place since then is caught by write().
  OpenFile& heldFile() { return *lock_; }

  // Writes the changes in one opening of the file and flushes them before
  // it is closed. First makes sure that the save is still the file it was
  // when chosen (or when this run last wrote it), that the backup is made
  // when one is kept, and that the disk has room for every byte; otherwise
  // throws FileError and nothing is written.
  void write(const ChangeList& changes);

 private:
  void checkUnchanged(OpenFile& file) const;
  void makeBackup(OpenFile& save);

  FileSystem& files_;
  std::string path_;
  std::unique_ptr<OpenFile> lock_;
  FileIdentity known_;
  bool backUp_ = false;
  std::string backupMade_;
};

}  // namespace dm
