// The save that a run edits: held against other editors from the moment it
// is chosen, and written only while it is the file that was read.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_error.h"
#include "core/files/file_system.h"

namespace dm {

// One place of the save whose bytes a write changes.
struct ByteChange {
  std::int64_t offset = 0;
  std::string field;  // what the bytes hold, as JSON names it: "current_life", "balance"
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
  // The value the place holds before and after, as the editor shows it (the
  // level counted from 1, the experience as a signed number).
  std::int64_t valueBefore = 0;
  std::int64_t valueAfter = 0;
  bool operator==(const ByteChange&) const = default;
};
using ChangeList = std::vector<ByteChange>;

// The backup could not be made, so nothing was written; the programs may
// offer to write without one.
class BackupError : public FileError {
 public:
  BackupError(const std::string& save, const std::string& backup, const FileError& cause);
};

// Another run holds a lock that keeps this one out ("save0.sav is open in
// another editor"); the programs may offer to wait for it.
class HeldElsewhere : public FileError {
 public:
  explicit HeldElsewhere(const std::string& save);
};

// Where the backup of the save at path goes: save2.sav.bak beside save2.sav.
inline std::string backupOf(const std::string& path) { return path + ".bak"; }

// The bytes that differ, over all the places.
std::size_t changedByteCount(const ChangeList& changes);
// "1 byte", "6 bytes"
std::string byteCount(std::size_t bytes);

class HeldSave {
 public:
  // Takes the lock: exclusive for a run that may write, shared for one that
  // only reads. Throws HeldElsewhere when another run holds a lock that
  // excludes it, after trying again for wait if it is longer than none. Its
  // first write removes the temporary files of the backup that killed runs
  // left.
  HeldSave(FileSystem& files, std::string path, LockKind lock = LockKind::kExclusive,
           std::chrono::milliseconds wait = {});

  // Before the first write, copy the save to its backup (save2.sav.bak):
  // through a new file beside it that is given the save's owner and
  // permissions, flushed and then renamed over the old backup, so that a
  // crash leaves one backup or the other, whole. Throws BackupError when it
  // cannot be made, memory for the copy wanting included, and removes the
  // new file.
  void keepBackup() { backUp_ = true; }
  // Where the backup went, once this run made it.
  const std::string& backupPath() const { return backupMade_; }
  ~HeldSave();
  HeldSave(const HeldSave&) = delete;
  HeldSave& operator=(const HeldSave&) = delete;

  const std::string& path() const { return path_; }
  FileSystem& files() const { return files_; }
  // The save as held since it was chosen, to read the bytes a write would
  // change; a file put in its place since then is caught by write().
  OpenFile& heldFile() { return *held_; }

  // Writes the changes: those that lie within 64 KiB of each other with one
  // write call over the span from their first to their last changed byte,
  // the bytes between read in the same opening and written back as they
  // are, so that a process killed on the way leaves all of them or none;
  // changes farther apart with a call each, one after the other, so that a
  // process killed between two (SIGKILL) leaves the first written and the
  // rest not. Flushed before the file is closed. The changes lie inside the
  // file; of two that change a byte, the later in the list counts. First
  // makes sure that the save is still the file it was when chosen (or when
  // this run last wrote it), that the backup is made when one is kept, and
  // that the disk has room for every byte; otherwise throws FileError and
  // nothing is written.
  void write(const ChangeList& changes);

 private:
  std::string backupName() const { return backupOf(path_); }
  void removeStaleTemporaries();
  void checkUnchanged(OpenFile& file) const;
  void makeBackup(OpenFile& save);
  void removeTemporary(const std::string& temporary);

  FileSystem& files_;
  std::string path_;
  std::unique_ptr<OpenFile> held_;  // the save, open and locked for the whole run
  FileIdentity known_;
  bool backUp_ = false;
  bool tidied_ = false;  // what killed runs left, removed
  std::string backupMade_;
};

}  // namespace dm
