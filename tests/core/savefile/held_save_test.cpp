#include "core/savefile/held_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>

#include "core/files/file_error.h"
#include "core/savefile/held_save_checks.h"
#include "core/savefile/hero_block.h"
#include "support/checked_file_system.h"
#include "support/file_times.h"
#include "support/fixtures.h"

namespace dm {
namespace {

using test::Bytes;
using test::failureOf;
using test::HeldSaveTest;
using test::kSave;
using test::oneChange;
namespace fs = std::filesystem;

// The calls of op on path.
std::ptrdiff_t countOf(const test::CheckedFileSystem& files, test::FileOp op,
                       const std::string& path) {
  return std::count(files.calls().begin(), files.calls().end(), test::FileCall{path, op});
}

TEST_F(HeldSaveTest, ASecondEditorCannotTakeTheSave) {
  const struct {
    LockKind first;
    LockKind second;
    bool shared;
  } cases[] = {{LockKind::kExclusive, LockKind::kExclusive, false},
               {LockKind::kExclusive, LockKind::kShared, false},
               {LockKind::kShared, LockKind::kExclusive, false},
               {LockKind::kShared, LockKind::kShared, true}};
  for (const auto& c : cases) {
    HeldSave first(systemFileSystem(), kSave, c.first);
    const std::string message =
        failureOf([&] { HeldSave second(systemFileSystem(), kSave, c.second); });
    EXPECT_EQ(message, c.shared ? "" : "save0.sav is open in another editor");
  }
  // The lock goes with the run that held it.
  EXPECT_EQ(failureOf([&] { HeldSave again(systemFileSystem(), kSave); }), "");
}

TEST_F(HeldSaveTest, WritesOnlyWhileTheSaveIsTheFileThatWasChosen) {
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"rewritten by the game", [] { test::writeFile(kSave, Bytes(64, 0x22)); }},
      {"made longer", [] { test::writeFile(kSave, Bytes(65, 0x11)); }},
      // Moved aside first: Windows replaces no file that is open.
      {"replaced by another file",
       [] {
         test::writeFile("other.sav", Bytes(64, 0x11));
         systemFileSystem().rename(kSave, "old.sav");
         systemFileSystem().rename("other.sav", kSave);
       }},
      {"touched", [] { test::setModifiedTime(kSave, 12345); }},
      // What touch -r does after a write behind the editor's back: only the
      // change time, which no program can set back, tells.
      {"rewritten with its times put back",
       [] { test::rewriteKeepingTimes(kSave, Bytes(64, 0x22)); }},
  };
  for (const auto& c : cases) {
    SetUp();
    HeldSave save(systemFileSystem(), kSave);
    c.change();
    const Bytes changed = test::readFile(kSave);
    EXPECT_EQ(failureOf([&] { save.write(oneChange(10, {0x11}, {0x33})); }),
              "save0.sav changed on disk since it was read; nothing was written")
        << c.name;
    EXPECT_EQ(test::readFile(kSave), changed) << c.name;
  }
}

TEST_F(HeldSaveTest, ItsOwnWritesDoNotCountAsChanges) {
  HeldSave save(systemFileSystem(), kSave);
  save.write(oneChange(10, {0x11}, {0x33}));
  save.write(oneChange(11, {0x11}, {0x44}));
  const Bytes now = test::readFile(kSave);
  EXPECT_EQ(now[10], 0x33);
  EXPECT_EQ(now[11], 0x44);
}

// A write reserves its whole span before the first byte, flushes after the
// last and only then closes; a full disk stops it before anything changes,
// and every fault comes out as the error.
TEST_F(HeldSaveTest, AWriteReservesItsRoomFirstAndFlushesBeforeClosing) {
  const ChangeList changes = {{10, "life", {0x11}, {0x33}}, {40, "wisdom", {0x11}, {0x44}}};
  {
    test::CheckedFileSystem files;
    HeldSave save(files, kSave);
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
  } faults[] = {{test::FileOp::kOpen, 2, true},  {test::FileOp::kIdentity, 2, true},
                {test::FileOp::kRead, 1, true},  {test::FileOp::kReserve, 1, true},
                {test::FileOp::kWrite, 1, true}, {test::FileOp::kSync, 1, false},
                {test::FileOp::kClose, 1, false}};
  for (const auto& fault : faults) {
    SetUp();
    test::CheckedFileSystem files(kSave, fault.op, fault.n, ENOSPC);
    HeldSave save(files, kSave);
    EXPECT_NE(failureOf([&] { save.write(changes); }), "") << test::opName(fault.op);
    EXPECT_TRUE(files.fired()) << test::opName(fault.op);
    if (fault.untouched) {
      EXPECT_EQ(test::readFile(kSave), Bytes(64, 0x11)) << test::opName(fault.op);
    }
  }
}

// A hero goes to the disk in one write call, from the first byte it changes
// to the last, the bytes between as they were, so that a process killed on
// the way leaves all of the edit or none of it; the changes are still told
// place by place, and a block that runs past the end of the save is written
// up to the end and no further.
TEST_F(HeldSaveTest, AHeroIsWrittenInOneCall) {
  const std::int64_t base = 100;
  const struct {
    const char* what;
    std::size_t size;
    std::function<void(HeroRecord&)> edit;
    std::vector<std::string> places;
  } cases[] = {
      {"life",
       400,
       [](HeroRecord& hero) { hero.life = hero.currentLife = 77; },
       {"life", "current_life"}},
      {"the talent",
       400,
       [](HeroRecord& hero) {
         hero.talent = kTalentGranted;
         hero.magicPoints = 5;
       },
       {"talent", "magic_points", "talent"}},
      {"a block past the end",
       base + 112,
       [](HeroRecord& hero) {
         hero.life = hero.currentLife = 77;
         hero.currentDexterity = 9;  // +137, past the end
       },
       {"life", "current_life"}},
      {"nothing", 400, [](HeroRecord&) {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes original(c.size, 0x11);
    test::writeFile(kSave, original);
    test::CheckedFileSystem files;
    HeldSave save(files, kSave);
    HeroRecord edited = readHero(files, kSave, base);
    c.edit(edited);
    const ChangeList changes = writeHero(save, base, edited);
    std::vector<std::string> places;
    Bytes expected = original;
    for (const ByteChange& change : changes) {
      places.push_back(change.field);
      std::copy(change.after.begin(), change.after.end(),
                expected.begin() + static_cast<std::ptrdiff_t>(change.offset));
    }
    EXPECT_EQ(places, c.places);
    EXPECT_EQ(countOf(files, test::FileOp::kWrite, kSave), changes.empty() ? 0 : 1);
    EXPECT_EQ(test::readFile(kSave), expected);
  }
}

// Changes that lie close together go out in one write call, those farther
// apart in a call each, the room for all of them reserved before the first:
// a full disk stops the writing before its first byte, wherever it strikes.
TEST_F(HeldSaveTest, ChangesCloseTogetherGoOutInOneCallThoseFarApartInOneEach) {
  constexpr std::int64_t kFar = std::int64_t{64} << 10;
  const struct {
    const char* what;
    std::vector<std::int64_t> offsets;
    long calls;
  } cases[] = {
      {"one", {100}, 1},
      {"two within 64 KiB", {100, 100 + kFar - 1}, 1},
      {"two 64 KiB apart", {100, 100 + kFar}, 2},
      {"three, two of them close", {100, 5000, 100 + 2 * kFar}, 2},
      {"three in any order", {100 + 2 * kFar, 5000, 100}, 2},
  };
  const Bytes original(static_cast<std::size_t>(3 * kFar), 0x11);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::writeFile(kSave, original);
    ChangeList changes;
    Bytes expected = original;
    for (const std::int64_t at : c.offsets) {
      changes.push_back(oneChange(at, {0x11}, {0x22}).front());
      expected[static_cast<std::size_t>(at)] = 0x22;
    }
    test::CheckedFileSystem files;
    HeldSave(files, kSave).write(changes);
    EXPECT_EQ(countOf(files, test::FileOp::kWrite, kSave), c.calls);
    EXPECT_EQ(countOf(files, test::FileOp::kReserve, kSave), c.calls);
    const auto& calls = files.calls();
    const auto firstWrite =
        std::find(calls.begin(), calls.end(), test::FileCall{kSave, test::FileOp::kWrite});
    EXPECT_EQ(std::count(firstWrite, calls.end(), test::FileCall{kSave, test::FileOp::kReserve}),
              0);
    EXPECT_EQ(test::readFile(kSave), expected);

    // No room for the last of them.
    test::writeFile(kSave, original);
    test::CheckedFileSystem full(kSave, test::FileOp::kReserve, static_cast<int>(c.calls), ENOSPC);
    HeldSave refused(full, kSave);
    EXPECT_NE(failureOf([&] { refused.write(changes); }), "");
    EXPECT_EQ(test::readFile(kSave), original);
  }
  // Of two changes of a byte, the later in the list counts.
  const ChangeList word = {{10, "experience", {0x11, 0x11, 0x11, 0x11}, {1, 2, 3, 4}}};
  const ChangeList byte = oneChange(12, {0x11}, {9});
  for (const auto& [first, then, bytes] :
       {std::tuple{word, byte, Bytes{1, 2, 9, 4}}, std::tuple{byte, word, Bytes{1, 2, 3, 4}}}) {
    test::writeFile(kSave, Bytes(64, 0x11));
    ChangeList both = first;
    both.insert(both.end(), then.begin(), then.end());
    HeldSave(systemFileSystem(), kSave).write(both);
    const Bytes now = test::readFile(kSave);
    EXPECT_EQ(Bytes(now.begin() + 10, now.begin() + 14), bytes);
  }
}

TEST_F(HeldSaveTest, TheBackupIsTheSaveAsItWasBeforeTheRunsFirstWrite) {
  test::writeFile("save0.sav.bak", Bytes(3, 0x77));  // an older run's
  {
    HeldSave save(systemFileSystem(), kSave);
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
  for (const auto& entry : fs::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"save0.sav", "save0.sav.bak"}));
  // A run that keeps none leaves the last one alone.
  HeldSave save(systemFileSystem(), kSave);
  save.write(oneChange(12, {0x11}, {0x55}));
  EXPECT_EQ(test::readFile("save0.sav.bak"), Bytes(64, 0x11));
  EXPECT_EQ(save.backupPath(), "");
}

TEST_F(HeldSaveTest, ABackupThatCannotBeWrittenStopsTheWrite) {
  // The backup goes through a temporary file whose name holds the backup's.
  // ENOMEM: memory that cannot be had for the copy.
  const struct {
    const char* path;
    test::FileOp op;
    int errnoValue = EIO;
  } faults[] = {{"~.save0.sav.bak.", test::FileOp::kWrite, ENOMEM},
                {kSave.c_str(), test::FileOp::kRead, ENOMEM},
                {"save0.sav.bak", test::FileOp::kCreate},
                {"~.save0.sav.bak.", test::FileOp::kReserve},
                {"~.save0.sav.bak.", test::FileOp::kWrite},
                {"~.save0.sav.bak.", test::FileOp::kSetOwnership},
                {"~.save0.sav.bak.", test::FileOp::kSync},
                {"~.save0.sav.bak.", test::FileOp::kClose},
                {"save0.sav.bak", test::FileOp::kRename},
                {"save0.sav.bak", test::FileOp::kSyncFolder},
                {kSave.c_str(), test::FileOp::kRead},
                {kSave.c_str(), test::FileOp::kOwnership}};
  for (const auto& fault : faults) {
    SetUp();
    test::writeFile("save0.sav.bak", Bytes(3, 0x77));
    // The save's reads: the lock's none, the backup's copy the first.
    test::CheckedFileSystem files(fault.path, fault.op, 1, fault.errnoValue);
    HeldSave save(files, kSave);
    save.keepBackup();
    SCOPED_TRACE(testing::Message() << test::opName(fault.op) << " on " << fault.path);
    // A kind of its own, for the programs' hint that a write can do without.
    std::string message;
    try {
      save.write(oneChange(10, {0x11}, {0x33}));
    } catch (const BackupError& error) {
      message = error.what();
    }
    EXPECT_TRUE(files.fired());
    EXPECT_TRUE(message.starts_with("cannot back up save0.sav to save0.sav.bak: ")) << message;
    EXPECT_TRUE(message.ends_with("; nothing was written")) << message;
    if (fault.errnoValue == ENOMEM) {
      EXPECT_NE(message.find(": " + std::string(std::strerror(ENOMEM)) + ";"), std::string::npos)
          << message;
    }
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

// A temporary of the backup that is there while the save's exclusive lock
// is held was left by a killed run: the first write of the save removes
// such files, and only names of exactly that pattern beside that save.
TEST_F(HeldSaveTest, WritingTheSaveRemovesTheTemporariesOfKilledRuns) {
  // One byte changed, each time another value.
  std::uint8_t next = 0x40;
  const auto writeOnce = [&](FileSystem& files) {
    HeldSave writer(files, kSave);
    writer.write({{10, "byte", {test::readFile(kSave)[10]}, {next++}, 0, 0}});
  };
  const std::vector<std::string> stale = {".save0.sav.bak.AbC123", ".save0.sav.bak.zz0099"};
  const std::vector<std::string> others = {".save0.sav.bak.AbC12",  ".save0.sav.bak.AbC1234",
                                           ".save0.sav.bak.AbC-23", ".save1.sav.bak.AbC123",
                                           ".save0.sav.AbC123",     "save0.sav.bak",
                                           "save0.sav.bak.AbC123",  "sub/.save0.sav.bak.AbC123"};
  fs::create_directory("sub");
  for (const auto& names : {stale, others}) {
    for (const std::string& name : names) test::writeFile(name, Bytes(3, 0x77));
  }
  const auto present = [](const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(),
                       [](const std::string& name) { return fs::exists(name); });
  };
  { HeldSave reader(systemFileSystem(), kSave, LockKind::kShared); }
  { HeldSave writer(systemFileSystem(), kSave); }
  EXPECT_TRUE(present(stale)) << "a run that does not write removes nothing";
  writeOnce(systemFileSystem());
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(name)) << name;
  EXPECT_TRUE(present(others));
  // Tidying up that fails is no reason to refuse the save.
  test::writeFile(stale[0], Bytes(3, 0x77));
  for (const test::FileOp op : {test::FileOp::kList, test::FileOp::kRemove}) {
    test::CheckedFileSystem files(op == test::FileOp::kList ? "." : "~.save0.sav.bak.", op, 1);
    EXPECT_EQ(failureOf([&] { writeOnce(files); }), "") << test::opName(op);
    EXPECT_TRUE(files.fired()) << test::opName(op);
  }
  // One that cannot be removed keeps no other from going.
  test::writeFile(stale[0], Bytes(3, 0x77));
  test::writeFile(stale[1], Bytes(3, 0x77));
  test::CheckedFileSystem failingOnce("~.save0.sav.bak.", test::FileOp::kRemove, 1);
  writeOnce(failingOnce);
  EXPECT_EQ(std::count_if(stale.begin(), stale.end(),
                          [](const std::string& name) { return fs::exists(name); }),
            1);
}

TEST_F(HeldSaveTest, NothingToChangeWritesNothing) {
  test::CheckedFileSystem files;
  HeldSave save(files, kSave);
  const std::size_t before = files.calls().size();
  save.write({});
  EXPECT_EQ(files.calls().size(), before);
}

}  // namespace
}  // namespace dm
