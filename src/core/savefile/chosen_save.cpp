/*
 * Holds one save open under a lock and applies lists of byte changes to it. The identity taken
 * once the lock is held is the reference for each write: it is compared before the backup and the
 * changes, and taken anew after the flush. A failure before the first change is written leaves the
 * save's bytes as they were.
 */
#include "core/savefile/chosen_save.h"

#include <algorithm>

#include "core/files/file_error.h"

namespace dm {

std::size_t changedByteCount(const ChangeList& changes) {
  std::size_t count = 0;
  for (const ByteChange& change : changes) {
    // Bytes past the shorter of the two strings are not counted.
    for (std::size_t k = 0; k < change.after.size() && k < change.before.size(); ++k) {
      if (change.after[k] != change.before[k]) ++count;
    }
  }
  return count;
}

ChosenSave::ChosenSave(FileSystem& files, std::string path, LockKind lock)
    : files_(files), path_(std::move(path)), lock_(files.open(path_, Access::kReadOnly)) {
  if (!lock_->tryLock(lock)) {
    throw FileError::withMessage(path_, "lock", path_ + " is open in another editor");
  }
  known_ = lock_->identity();
}

ChosenSave::~ChosenSave() = default;

void ChosenSave::checkUnchanged(OpenFile& file) const {
  if (file.identity() == known_) return;
  throw FileError::withMessage(path_, "write",
                               path_ + " changed on disk since it was read; nothing was written");
}

// Copies the save as it is now, in pieces of a size that keeps memory low
// whatever the save's size.
void ChosenSave::makeBackup(OpenFile& save) {
  const std::string backup = path_ + ".bak";
  std::string temporary;
  try {
    auto copy = files_.createBeside(backup, temporary);
    std::vector<std::uint8_t> piece(std::size_t{1} << 20);
    for (std::int64_t at = 0;;) {
      const std::size_t got = save.readAt(at, piece);
      if (got == 0) break;
      copy->writeAt(at, std::span(piece).first(got));
      // Advances by what was read, so a short read leaves no gap in the copy.
      at += static_cast<std::int64_t>(got);
    }
    copy->sync();
    copy->close();
    files_.rename(temporary, backup);
    files_.syncFolderOf(backup);
  } catch (const FileError& error) {
    if (!temporary.empty()) {
      try {
        files_.remove(temporary);
      } catch (const FileError&) {
        // The report below is the one that matters.
      }
    }
    throw FileError::withMessage(path_, kBackupOperation,
                                 "cannot back up " + path_ + " to " + backup + ": " +
                                     error.reason() + "; nothing was written");
  }
  // Set only after the rename and folder sync succeed, so a failed backup is tried again at the
  // next write.
  backupMade_ = backup;
}

void ChosenSave::write(const ChangeList& changes) {
  if (changes.empty()) return;
  auto file = files_.open(path_, Access::kReadWrite);
  checkUnchanged(*file);
  if (backUp_ && backupMade_.empty()) makeBackup(*file);
  // Room for the whole span first, so that a full disk stops the write
  // before its first byte.
  std::int64_t first = changes.front().offset;
  // Changes may come in any order: 4 bytes at 100 and 2 at 40 give first 40 and end 104, so 64
  // bytes are reserved.
  std::int64_t end = first;
  for (const ByteChange& change : changes) {
    first = std::min(first, change.offset);
    end = std::max(end, change.offset + std::ssize(change.after));
  }
  file->reserve(first, end - first);
  for (const ByteChange& change : changes) file->writeAt(change.offset, change.after);
  file->sync();
  // Without this, the next write could take this one's changes for another program's.
  known_ = file->identity();
  file->close();
}

}  // namespace dm
