#include "core/savefile/held_save.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <numeric>
#include <thread>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"

namespace dm {
namespace {

// A write call takes the changes that begin within this many bytes of its
// first, and any that overlaps one it takes: what lies close together goes
// out whole or not at all, and no call grows long with what lies between.
constexpr std::int64_t kOneWrite = std::int64_t{64} << 10;

// The changes in the groups that go out in one write call each, in the
// order of their places; within a group the changes keep the order of the
// list, so that of two that change a byte the later one counts.
std::vector<ChangeList> writeGroups(const ChangeList& changes) {
  std::vector<std::size_t> order(changes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return changes[a].offset < changes[b].offset;
  });
  std::vector<std::vector<std::size_t>> groups;
  std::int64_t first = 0;
  std::int64_t end = 0;
  for (const std::size_t k : order) {
    const ByteChange& change = changes[k];
    if (groups.empty() || change.offset >= std::max(end, first + kOneWrite)) {
      groups.emplace_back();
      first = end = change.offset;
    }
    groups.back().push_back(k);
    end = std::max(end, change.offset + std::ssize(change.after));
  }
  std::vector<ChangeList> lists;
  for (std::vector<std::size_t>& group : groups) {
    std::sort(group.begin(), group.end());
    ChangeList& list = lists.emplace_back();
    for (const std::size_t k : group) list.push_back(changes[k]);
  }
  return lists;
}

// The bytes a write puts at a position of the save.
struct Patch {
  std::int64_t at = 0;
  std::vector<std::uint8_t> bytes;
};

// From the first byte of the changes to the end of the last.
Patch spanOf(const ChangeList& changes) {
  std::int64_t first = changes.front().offset;
  std::int64_t end = first;
  for (const ByteChange& change : changes) {
    first = std::min(first, change.offset);
    end = std::max(end, change.offset + std::ssize(change.after));
  }
  return {first, std::vector<std::uint8_t>(static_cast<std::size_t>(end - first))};
}

// The bytes from the first that the changes give a new value to the last,
// those between as the file has them now; none when no byte changes.
Patch patchOf(OpenFile& file, const std::string& path, const ChangeList& changes) {
  Patch now = spanOf(changes);
  if (file.readAt(now.at, now.bytes) != now.bytes.size()) {
    throw FileError::withMessage(path, "write",
                                 path + " ends before the bytes to write; nothing was written");
  }
  std::vector<std::uint8_t> wanted = now.bytes;
  for (const ByteChange& change : changes) {
    std::copy(change.after.begin(), change.after.end(),
              wanted.begin() + static_cast<std::ptrdiff_t>(change.offset - now.at));
  }
  const auto first = std::mismatch(now.bytes.begin(), now.bytes.end(), wanted.begin()).first;
  if (first == now.bytes.end()) return {};
  const auto last = std::mismatch(now.bytes.rbegin(), now.bytes.rend(), wanted.rbegin()).first;
  const auto from = first - now.bytes.begin();
  const auto to = now.bytes.rend() - last;
  return {now.at + from, {wanted.begin() + from, wanted.begin() + to}};
}

}  // namespace

BackupError::BackupError(const std::string& save, const std::string& backup, const FileError& cause)
    : FileError(Worded{},
                "cannot back up " + save + " to " + backup + ": " + nothingWritten(cause.reason()),
                save, "back up", nothingWritten(cause.reason())) {}

std::string byteCount(std::size_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::size_t changedByteCount(const ChangeList& changes) {
  std::size_t count = 0;
  for (const ByteChange& change : changes) {
    for (std::size_t k = 0; k < change.after.size() && k < change.before.size(); ++k) {
      if (change.after[k] != change.before[k]) ++count;
    }
  }
  return count;
}

HeldElsewhere::HeldElsewhere(const std::string& save)
    : FileError(Worded{}, save + " is open in another editor", save, "lock",
                "open in another editor") {}

HeldSave::HeldSave(FileSystem& files, std::string path, LockKind lock,
                   std::chrono::milliseconds wait)
    : files_(files), path_(std::move(path)), held_(files.open(path_, Access::kReadOnly)) {
  // Looked at again now and then: a lock that waited in the system would
  // not give up at the end of the wait, nor tell when it began waiting.
  constexpr std::chrono::milliseconds kLookAgain{25};
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  while (!held_->tryLock(lock)) {
    const auto left = giveUp - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds::zero()) throw HeldElsewhere(path_);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kLookAgain));
  }
  known_ = held_->identity();
}

HeldSave::~HeldSave() = default;

// Only a run that holds the exclusive lock makes a backup, so a temporary of
// it found while the lock is held was left by a run that was killed. It is
// removed by a run that writes: one that only reads, or is refused, or
// tries a change (--dry-run) leaves every file as it was.
// Tidying up is no reason to refuse the save: what cannot be listed or
// removed is left for the next run, and one that cannot be removed (a
// folder of that name) keeps no other from going.
void HeldSave::removeStaleTemporaries() {
  const std::string folder = folderOf(path_);
  std::vector<std::string> names;
  try {
    names = files_.namesIn(folder);
  } catch (const FileError&) {
    return;
  }
  for (const std::string& name : names) {
    if (!isMadeBeside(name, backupName())) continue;
    try {
      files_.remove(joinPath(folder, name));
    } catch (const FileError&) {
      continue;
    }
  }
}

void HeldSave::checkUnchanged(OpenFile& file) const {
  if (file.identity() == known_) return;
  throw FileError::withMessage(path_, "write",
                               path_ + " changed on disk since it was read; nothing was written");
}

// Copies the save as it is now, in pieces of a size that keeps memory low
// whatever the save's size, into room reserved first: a full disk stops the
// copy before it begins.
void HeldSave::makeBackup(OpenFile& save) {
  const std::string backup = backupName();
  std::string temporary;
  try {
    auto copy = files_.createBeside(backup, temporary);
    const std::int64_t size = save.size();
    copy->reserve(0, size);
    std::vector<std::uint8_t> piece(std::size_t{1} << 20);
    for (std::int64_t at = 0; at < size;) {
      const auto wanted = std::min<std::int64_t>(std::ssize(piece), size - at);
      const std::size_t got =
          save.readAt(at, std::span(piece).first(static_cast<std::size_t>(wanted)));
      if (got == 0) break;
      copy->writeAt(at, std::span(piece).first(got));
      at += static_cast<std::int64_t>(got);
    }
    // For whoever may read the save, before the backup takes its place.
    copy->setOwnership(save.ownership());
    copy->sync();
    copy->close();
    files_.rename(temporary, backup);
    files_.syncFolderOf(backup);
  } catch (const FileError& error) {
    removeTemporary(temporary);
    throw BackupError(path_, backup, error);
  } catch (const std::bad_alloc&) {
    // The piece the copy goes through, or what a step of it needs.
    removeTemporary(temporary);
    throw BackupError(path_, backup, systemFileError(backup, "copy", ENOMEM));
  }
  backupMade_ = backup;
}

void HeldSave::removeTemporary(const std::string& temporary) {
  if (temporary.empty()) return;
  try {
    files_.remove(temporary);
  } catch (const FileError&) {
    // The report of what stopped the backup is the one that matters.
  }
}

void HeldSave::write(const ChangeList& changes) {
  if (changes.empty()) return;
  auto file = files_.open(path_, Access::kReadWrite);
  checkUnchanged(*file);
  if (!tidied_) {
    removeStaleTemporaries();
    tidied_ = true;
  }
  if (backUp_ && backupMade_.empty()) makeBackup(*file);
  std::vector<Patch> patches;
  for (const ChangeList& group : writeGroups(changes)) {
    Patch patch = patchOf(*file, path_, group);
    if (!patch.bytes.empty()) patches.push_back(std::move(patch));
  }
  if (!patches.empty()) {
    // Room for every byte first, so that a full disk stops the write before
    // its first byte.
    for (const Patch& patch : patches) file->reserve(patch.at, std::ssize(patch.bytes));
    for (const Patch& patch : patches) file->writeAt(patch.at, patch.bytes);
    file->sync();
    known_ = file->identity();
  }
  file->close();
}

}  // namespace dm
