// The held save on the POSIX systems: the backup's owner and permissions,
// and a disk that is full.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/savefile/held_save_checks.h"
#include "core/savefile/hero_block.h"
#include "support/checked_file_system.h"
#include "support/fixtures.h"

namespace dm {
namespace {

using test::Bytes;
using test::failureOf;
using test::HeldSaveTest;
using test::kSave;
using test::oneChange;
namespace fs = std::filesystem;

struct stat statOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ADD_FAILURE() << "cannot stat " << path;
  return st;
}

// Runs body in a child process as user and group 4321, with the given
// other groups; true when it ended with status 0.
bool asAnotherUser(const std::vector<gid_t>& groups, const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 1;
    if (::setgroups(groups.size(), groups.data()) == 0 && ::setgid(4321) == 0 &&
        ::setuid(4321) == 0) {
      try {
        body();
        status = 0;
      } catch (const std::exception&) {
      }
    }
    ::_exit(status);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The backup is for whoever may read the save: its permission bits, given
// before the backup is renamed into place, and its owner and group where
// the process may give them. Where it may not, the backup is the process's
// own and the save's group bits go with the save's group only.
TEST_F(HeldSaveTest, TheBackupTakesTheSavesPermissionsAndOwner) {
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(::chmod(kSave.c_str(), 0640), 0);
  if (root) {
    ASSERT_EQ(::chown(kSave.c_str(), 1234, 5678), 0);
  }
  {
    test::CheckedFileSystem files;
    HeldSave save(files, kSave);
    save.keepBackup();
    save.write(oneChange(10, {0x11}, {0x33}));
    const auto& calls = files.calls();
    const auto given = std::find_if(calls.begin(), calls.end(), [](const test::FileCall& call) {
      return call.op == test::FileOp::kSetOwnership;
    });
    ASSERT_NE(given, calls.end());
    const auto first = [&](const test::FileCall& call) {
      return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    const std::string temporary = given->path;
    EXPECT_LT(given - calls.begin(), first({temporary, test::FileOp::kSync}));
    EXPECT_LT(first({temporary, test::FileOp::kSync}),
              first({"save0.sav.bak", test::FileOp::kRename}));
  }
  const struct stat backup = statOf("save0.sav.bak");
  EXPECT_EQ(backup.st_mode & 0777, 0640u);
  EXPECT_EQ(backup.st_uid, root ? 1234 : ::geteuid());
  EXPECT_EQ(backup.st_gid, root ? 5678 : ::getegid());
  if (!root) GTEST_SKIP() << "running as another user needs root";

  // A player who may write the save of another through its other bits, in
  // the save's group and not.
  fs::permissions(".", fs::perms::all);
  const struct {
    std::vector<gid_t> groups;
    gid_t group;
    unsigned permissions;
  } players[] = {{{}, 4321, 0606}, {{5678}, 5678, 0666}};
  for (const auto& player : players) {
    SetUp();
    ASSERT_EQ(::chown(kSave.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(kSave.c_str(), 0666), 0);
    EXPECT_TRUE(asAnotherUser(player.groups, [] {
      HeldSave save(systemFileSystem(), kSave);
      save.keepBackup();
      save.write(oneChange(10, {0x11}, {0x33}));
    }));
    const struct stat made = statOf("save0.sav.bak");
    EXPECT_EQ(made.st_uid, 4321u);
    EXPECT_EQ(made.st_gid, player.group);
    EXPECT_EQ(made.st_mode & 0777, player.permissions);
    EXPECT_EQ(test::readFile(kSave)[10], 0x33);
  }
}

// A small file system of its own, mounted on the folder "small" while the
// test runs, for the failures of a full disk.
class SmallDisk {
 public:
  SmallDisk() {
    fs::create_directory("small");
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", "small", "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount("small");
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  // Writes files until the disk takes no more.
  static void fill() {
    const Bytes filler(4096, 0x55);
    for (int k = 0; k < 64; ++k) {
      try {
        test::writeFile("small/filler" + std::to_string(k), filler);
      } catch (const FileError&) {
        break;
      }
    }
  }

 private:
  bool mounted_ = false;
};

// The backup's room is taken before its copy begins; a disk without it
// stops the write with one reason, said once.
TEST_F(HeldSaveTest, AFullDiskStopsTheBackupWithItsReason) {
  const SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string path = "small/save0.sav";
  test::writeFile(path, Bytes(16384, 0x11));
  SmallDisk::fill();
  HeldSave save(systemFileSystem(), path);
  save.keepBackup();
  const std::string message = failureOf([&] { save.write(oneChange(10, {0x11}, {0x33})); });
  EXPECT_EQ(message,
            "cannot back up small/save0.sav to small/save0.sav.bak: No space left on device; "
            "nothing was written");
  EXPECT_EQ(test::readFile(path), Bytes(16384, 0x11));
}

// A hero block that lies in a hole of a sparse save, across a page boundary,
// on a disk that is full: with the room reserved first, the write fails
// before its first byte instead of half way.
TEST_F(HeldSaveTest, AFullDiskStopsAHeroWriteBeforeItsFirstByte) {
  const SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string path = "small/save0.sav";
  const std::int64_t base = 4000;                   // +61 lies in page 1, +137 in page 2
  test::writeFile(path, Bytes(4096, 0x11));         // page 1 on the disk
  ASSERT_EQ(::truncate(path.c_str(), 1 << 20), 0);  // the rest a hole
  SmallDisk::fill();
  const Bytes before = test::readFile(path);
  {
    HeldSave save(systemFileSystem(), path);
    HeroRecord edited = readHero(systemFileSystem(), path, base);
    edited.life = 1;              // +61, page 1
    edited.currentDexterity = 2;  // +137, page 2
    const std::string message = failureOf([&] { writeHero(save, base, edited); });
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
  }
  EXPECT_EQ(test::readFile(path), before);
}

}  // namespace
}  // namespace dm
