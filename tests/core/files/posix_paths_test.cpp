// Paths on the POSIX systems: "/" parts them and starts an absolute one.
#include <gtest/gtest.h>

#include "core/files/file_paths.h"
#include "core/files/platform_checks.h"
#include "core/savefile/save_slots.h"

namespace dm {
namespace {

TEST(PosixPaths, FolderAndNameOfAPath) {
  const test::PathParts cases[] = {
      {"save0.sav", ".", "save0.sav", false},
      {"saves/save0.sav", "saves", "save0.sav", true},
      {"/save0.sav", "/", "save0.sav", true},
      {"/games/dm/save0.sav", "/games/dm", "save0.sav", true},
      {"//save0.sav", "/", "save0.sav", true},
      {"saves/", "saves", "", true},
      {"C:\\save0.sav", ".", "C:\\save0.sav", false},
  };
  test::expectParts(cases);
  EXPECT_EQ(joinPath("/", "save0.sav"), "/save0.sav");
  EXPECT_EQ(joinPath("saves", "save0.sav"), "saves/save0.sav");
  EXPECT_EQ(joinPath(".", "save0.sav"), "save0.sav");
  EXPECT_TRUE(isAbsolutePath("/usr/share"));
  EXPECT_FALSE(isAbsolutePath("C:\\Games"));
}

// A slot's name in the table leads nowhere but into the folder of the saves.
TEST(PosixPaths, PlainFileNames) {
  for (const char* name : {"save0.sav", "a:b.sav", "back\\slash.sav", "..sav"}) {
    EXPECT_TRUE(isPlainFileName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "../save0.sav", "sub/save0.sav", "/etc/passwd"}) {
    EXPECT_FALSE(isPlainFileName(name)) << name;
  }
}

}  // namespace
}  // namespace dm
