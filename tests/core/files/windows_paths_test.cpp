// Paths on Windows: "\" and "/" part them, a drive or a share starts an
// absolute one, and the table is looked for beside the saves, in
// %APPDATA% and beside the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/files/data_lookup.h"
#include "core/files/file_paths.h"
#include "core/files/platform_checks.h"
#include "core/savefile/save_slots.h"

namespace dm {
namespace {

TEST(WindowsPaths, FolderAndNameOfAPath) {
  const test::PathParts cases[] = {
      {"save0.sav", ".", "save0.sav", false},
      {"saves\\save0.sav", "saves", "save0.sav", true},
      {"saves/save0.sav", "saves", "save0.sav", true},
      {"C:\\save0.sav", "C:\\", "save0.sav", true},
      {"C:/Games/DM\\save0.sav", "C:/Games/DM", "save0.sav", true},
      // The current folder of drive D:.
      {"D:save0.sav", "D:", "save0.sav", true},
      {"\\save0.sav", "\\", "save0.sav", true},
      {"\\\\server\\share\\save0.sav", "\\\\server\\share\\", "save0.sav", true},
      {"\\\\server\\share\\dm\\save0.sav", "\\\\server\\share\\dm", "save0.sav", true},
  };
  test::expectParts(cases);
  const struct {
    const char* folder;
    const char* joined;
  } joins[] = {{".", "save0.sav"},
               {"saves", "saves\\save0.sav"},
               {"C:\\", "C:\\save0.sav"},
               {"C:", "C:save0.sav"},
               {"\\\\server\\share", "\\\\server\\share\\save0.sav"},
               {"C:/Games/", "C:/Games/save0.sav"},
               // The separator the folder was written with.
               {"C:/Games", "C:/Games/save0.sav"},
               {"saves/dm\\old", "saves/dm\\old\\save0.sav"}};
  for (const auto& j : joins) EXPECT_EQ(joinPath(j.folder, "save0.sav"), j.joined) << j.folder;
  for (const char* path : {"C:\\Games", "c:/games", "\\\\server\\share"}) {
    EXPECT_TRUE(isAbsolutePath(path)) << path;
  }
  for (const char* path : {"C:Games", "\\Games", "/usr/share", "Games"}) {
    EXPECT_FALSE(isAbsolutePath(path)) << path;
  }
}

// A slot's name in the table leads nowhere but into the folder of the
// saves: no drive, no stream of another file, no device.
TEST(WindowsPaths, PlainFileNames) {
  for (const char* name : {"save0.sav", "Сохранение.sav", "..sav"}) {
    EXPECT_TRUE(isPlainFileName(name)) << name;
  }
  for (const char* name : {"..", "sub\\save0.sav", "sub/save0.sav", "C:save0.sav",
                           "save0.sav:stream", "what?.sav", "tab\t.sav"}) {
    EXPECT_FALSE(isPlainFileName(name)) << name;
  }
}

TEST(WindowsPaths, TheTableIsLookedForBesideTheSavesInAppDataAndBesideTheProgram) {
  DataPlaces places;
  places.workFolder = "C:\\Games\\DM";
  places.dataHome = "C:\\Users\\ann\\AppData\\Roaming";
  places.programFolder = "C:\\Tools\\dm";
  EXPECT_EQ(
      dataCandidates(places, "language.dat", "dunmarrow-ce"),
      (std::vector<std::string>{"C:\\Games\\DM\\language.dat",
                                "C:\\Users\\ann\\AppData\\Roaming\\dunmarrow-ce\\language.dat",
                                "C:\\Tools\\dm\\language.dat"}));

  ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", L"C:\\Users\\Мария\\AppData\\Roaming"));
  const DataPlaces mine = dataPlacesOfThisProcess("saves", "");
  EXPECT_EQ(mine.workFolder, "saves");
  EXPECT_EQ(mine.dataHome, "C:\\Users\\Мария\\AppData\\Roaming");
  EXPECT_TRUE(mine.home.empty() && mine.dataDirs.empty());
  // The folder of this test program, whatever its drive.
  EXPECT_TRUE(isAbsolutePath(mine.programFolder)) << mine.programFolder;
  EXPECT_TRUE(mine.programFolder.ends_with("tests")) << mine.programFolder;
}

}  // namespace
}  // namespace dm
