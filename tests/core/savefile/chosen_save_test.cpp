#include "core/savefile/chosen_save.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/files/file_error.h"
#include "core/savefile/hero_block.h"
#include "support/checked_file_system.h"
#include "support/fixtures.h"

namespace dm {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

const std::string kSave = "save0.sav";

ChangeList oneChange(std::int64_t at, Bytes before, Bytes after) {
  return {{at, "life", std::move(before), std::move(after)}};
}

// The message a FileError of the call gives; empty when it throws none.
std::string failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const FileError& error) {
    return error.what();
  }
  return {};
}

class ChosenSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { test::writeFile(kSave, Bytes(64, 0x11)); }
  test::ScratchDir dir_;
};

TEST_F(ChosenSaveTest, ASecondEditorCannotTakeTheSave) {
  const struct {
    LockKind first;
    LockKind second;
    bool shared;
  } cases[] = {{LockKind::kExclusive, LockKind::kExclusive, false},
               {LockKind::kExclusive, LockKind::kShared, false},
               {LockKind::kShared, LockKind::kExclusive, false},
               {LockKind::kShared, LockKind::kShared, true}};
  for (const auto& c : cases) {
    ChosenSave first(posixFileSystem(), kSave, c.first);
    const std::string message =
        failureOf([&] { ChosenSave second(posixFileSystem(), kSave, c.second); });
    EXPECT_EQ(message, c.shared ? "" : "save0.sav is open in another editor");
  }
  // The lock goes with the run that held it.
  EXPECT_EQ(failureOf([&] { ChosenSave again(posixFileSystem(), kSave); }), "");
}

TEST_F(ChosenSaveTest, WritesOnlyWhileTheSaveIsTheFileThatWasChosen) {
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"rewritten by the game", [] { test::writeFile(kSave, Bytes(64, 0x22)); }},
      {"made longer", [] { test::writeFile(kSave, Bytes(65, 0x11)); }},
      {"replaced by another file",
       [] {
         test::writeFile("other.sav", Bytes(64, 0x11));
         fs::rename("other.sav", kSave);
       }},
      {"touched",
       [] {
         const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
         ::utimensat(AT_FDCWD, kSave.c_str(), times, 0);
       }},
  };
  for (const auto& c : cases) {
    SetUp();
    ChosenSave save(posixFileSystem(), kSave);
    c.change();
    const Bytes changed = test::readFile(kSave);
    EXPECT_EQ(failureOf([&] { save.write(oneChange(10, {0x11}, {0x33})); }),
              "save0.sav changed on disk since it was read; nothing was written")
        << c.name;
    EXPECT_EQ(test::readFile(kSave), changed) << c.name;
  }
}

TEST_F(ChosenSaveTest, ItsOwnWritesDoNotCountAsChanges) {
  ChosenSave save(posixFileSystem(), kSave);
  save.write(oneChange(10, {0x11}, {0x33}));
  save.write(oneChange(11, {0x11}, {0x44}));
  const Bytes now = test::readFile(kSave);
  EXPECT_EQ(now[10], 0x33);
  EXPECT_EQ(now[11], 0x44);
}

// A write reserves its whole span before the first byte, flushes after the
// last and only then closes; a full disk stops it before anything changes,
// and every fault comes out as the error.
TEST_F(ChosenSaveTest, AWriteReservesItsRoomFirstAndFlushesBeforeClosing) {
  const ChangeList changes = {{10, "life", {0x11}, {0x33}}, {40, "wisdom", {0x11}, {0x44}}};
  {
    test::CheckedFileSystem files;
    ChosenSave save(files, kSave);
    save.write(changes);
    EXPECT_TRUE(files.unflushed().empty());
    std::vector<test::FileOp> ops;
    for (const test::FileCall& call : files.calls()) ops.push_back(call.op);
    const auto first = [&](test::FileOp op) {
      return std::find(ops.begin(), ops.end(), op) - ops.begin();
    };
    const auto last = [&](test::FileOp op) {
      return ops.rend() - std::find(ops.rbegin(), ops.rend(), op) - 1;
    };
    EXPECT_LT(first(test::FileOp::kReserve), first(test::FileOp::kWrite));
    EXPECT_LT(last(test::FileOp::kWrite), last(test::FileOp::kSync));
    EXPECT_LT(last(test::FileOp::kSync), last(test::FileOp::kClose));
  }
  // Taking the save opens it and reads its identity once; the write's own
  // calls come after.
  const struct {
    test::FileOp op;
    int n;
    bool untouched;  // the fault comes before the first byte
  } faults[] = {{test::FileOp::kOpen, 2, true},    {test::FileOp::kIdentity, 2, true},
                {test::FileOp::kReserve, 1, true}, {test::FileOp::kWrite, 1, true},
                {test::FileOp::kWrite, 2, false},  {test::FileOp::kSync, 1, false},
                {test::FileOp::kClose, 1, false}};
  for (const auto& fault : faults) {
    SetUp();
    test::CheckedFileSystem files(kSave, fault.op, fault.n, ENOSPC);
    ChosenSave save(files, kSave);
    EXPECT_NE(failureOf([&] { save.write(changes); }), "") << test::opName(fault.op);
    EXPECT_TRUE(files.fired()) << test::opName(fault.op);
    if (fault.untouched) {
      EXPECT_EQ(test::readFile(kSave), Bytes(64, 0x11)) << test::opName(fault.op);
    }
  }
}

TEST_F(ChosenSaveTest, TheBackupIsTheSaveAsItWasBeforeTheRunsFirstWrite) {
  test::writeFile("save0.sav.bak", Bytes(3, 0x77));  // an older run's
  {
    ChosenSave save(posixFileSystem(), kSave);
    save.keepBackup();
    save.write({});  // nothing to write: no backup either
    EXPECT_EQ(test::readFile("save0.sav.bak"), Bytes(3, 0x77));
    save.write(oneChange(10, {0x11}, {0x33}));
    save.write(oneChange(11, {0x11}, {0x44}));
    EXPECT_EQ(save.backupPath(), "save0.sav.bak");
  }
  EXPECT_EQ(test::readFile("save0.sav.bak"), Bytes(64, 0x11));
  // Nothing but the save and its backup are left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"save0.sav", "save0.sav.bak"}));
  // A run that keeps none leaves the last one alone.
  ChosenSave save(posixFileSystem(), kSave);
  save.write(oneChange(12, {0x11}, {0x55}));
  EXPECT_EQ(test::readFile("save0.sav.bak"), Bytes(64, 0x11));
  EXPECT_EQ(save.backupPath(), "");
}

TEST_F(ChosenSaveTest, ABackupThatCannotBeWrittenStopsTheWrite) {
  // The backup goes through a temporary file whose name holds the backup's.
  const struct {
    const char* path;
    test::FileOp op;
  } faults[] = {
      {"save0.sav.bak", test::FileOp::kCreate},  {"~.save0.sav.bak.", test::FileOp::kWrite},
      {"~.save0.sav.bak.", test::FileOp::kSync}, {"~.save0.sav.bak.", test::FileOp::kClose},
      {"save0.sav.bak", test::FileOp::kRename},  {"save0.sav.bak", test::FileOp::kSyncFolder},
      {kSave.c_str(), test::FileOp::kRead}};
  for (const auto& fault : faults) {
    SetUp();
    test::writeFile("save0.sav.bak", Bytes(3, 0x77));
    // The save's reads: the lock's none, the backup's copy the first.
    test::CheckedFileSystem files(fault.path, fault.op, 1);
    ChosenSave save(files, kSave);
    save.keepBackup();
    const std::string message = failureOf([&] { save.write(oneChange(10, {0x11}, {0x33})); });
    SCOPED_TRACE(testing::Message() << test::opName(fault.op) << " on " << fault.path);
    EXPECT_TRUE(files.fired());
    EXPECT_TRUE(message.starts_with("cannot back up save0.sav to save0.sav.bak: ")) << message;
    EXPECT_TRUE(message.ends_with("; nothing was written")) << message;
    EXPECT_EQ(test::readFile(kSave), Bytes(64, 0x11));
    if (fault.op != test::FileOp::kSyncFolder) {
      EXPECT_EQ(test::readFile("save0.sav.bak"), Bytes(3, 0x77));
    }
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(".")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
  }
}

TEST_F(ChosenSaveTest, NothingToChangeWritesNothing) {
  test::CheckedFileSystem files;
  ChosenSave save(files, kSave);
  const std::size_t before = files.calls().size();
  save.write({});
  EXPECT_EQ(files.calls().size(), before);
}

// A hero block that lies in a hole of a sparse save, across a page boundary,
// on a disk that is full: with the room reserved first, the write fails
// before its first byte instead of half way.
TEST_F(ChosenSaveTest, AFullDiskStopsAHeroWriteBeforeItsFirstByte) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  fs::create_directory("small");
  if (::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount";
  struct Unmount {
    ~Unmount() { ::umount("small"); }
  } unmount;
  const std::string path = "small/save0.sav";
  const std::int64_t base = 4000;  // +61 lies in page 1, +137 in page 2
  {
    test::writeFile(path, Bytes(4096, 0x11));         // page 1 on the disk
    ASSERT_EQ(::truncate(path.c_str(), 1 << 20), 0);  // the rest a hole
    // Fill the disk.
    Bytes filler(4096, 0x55);
    for (int k = 0; k < 64; ++k) {
      try {
        test::writeFile("small/filler" + std::to_string(k), filler);
      } catch (const FileError&) {
        break;
      }
    }
  }
  const Bytes before = test::readFile(path);
  {
    ChosenSave save(posixFileSystem(), path);
    HeroRecord edited = readHero(posixFileSystem(), path, base);
    edited.life = 1;              // +61, page 1
    edited.currentDexterity = 2;  // +137, page 2
    const std::string message = failureOf([&] { writeHero(save, base, edited); });
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
  }
  EXPECT_EQ(test::readFile(path), before);
}

}  // namespace
}  // namespace dm
