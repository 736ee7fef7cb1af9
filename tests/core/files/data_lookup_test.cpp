/*
 * Checks the search for a data file first as text, comparing the list of candidate paths built
 * from a DataPlaces, and then on disk, in a scratch folder. Both tests rest on one order of
 * places, in which an earlier one wins. The disk test starts with no file at all and adds them
 * from the last place to the first, so each new one must win over those already there.
 */
#include "core/files/data_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"
#include "support/fixtures.h"

namespace dm {
namespace {

namespace fs = std::filesystem;

TEST(DataLookup, LooksInTheWorkFolderThenTheUsersThenBesideTheProgramThenTheSystems) {
  const struct {
    const char* what;
    // Filled by position: workFolder, dataHome, home, dataDirs, programFolder, then the path from
    // the program's folder to its data. With dataHome empty, .local/share under home stands in;
    // with both unusable, as in the last row, the user has no candidate. "x:/c:" yields /c alone,
    // as the relative and the empty entry are dropped.
    DataPlaces places;
    std::vector<std::string> candidates;
  } cases[] = {
      {"defaults",
       {".", "", "/home/ann", "", "/opt/dm/bin", "../share/dunmarrow-ce"},
       {"language.dat", "/home/ann/.local/share/dunmarrow-ce/language.dat",
        "/opt/dm/bin/../share/dunmarrow-ce/language.dat",
        "/usr/local/share/dunmarrow-ce/language.dat", "/usr/share/dunmarrow-ce/language.dat"}},
      {"everything set",
       {"/games/dm", "/data/ann", "/home/ann", "/a:/b/", "/usr/bin", "../share/dunmarrow-ce"},
       {"/games/dm/language.dat", "/data/ann/dunmarrow-ce/language.dat",
        "/usr/bin/../share/dunmarrow-ce/language.dat", "/a/dunmarrow-ce/language.dat",
        "/b/dunmarrow-ce/language.dat"}},
      // Relative folders in the environment count for nothing.
      {"relative folders",
       {"saves", "rel", "", "x:/c:", "", "../share/dunmarrow-ce"},
       {"saves/language.dat", "/c/dunmarrow-ce/language.dat"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dataCandidates(c.places, "language.dat", "dunmarrow-ce"), c.candidates) << c.what;
  }
}

TEST(DataLookup, TheFirstPlaceThatHasTheNameWinsAndNoneListsThemAll) {
  test::ScratchDir dir;
  // Absolute, because a relative entry in dataDirs would be skipped. The relative names created
  // below land in this same folder.
  const std::string top = dir.path().string();
  fs::create_directories("home/.local/share/dunmarrow-ce");
  fs::create_directories("system/dunmarrow-ce");
  fs::create_directories("work");
  // The empty programFolder adds no candidate, so the error lists three paths.
  const DataPlaces places{joinPath(top, "work"),   "", joinPath(top, "home"),
                          joinPath(top, "system"), "", ""};
  const std::string work = joinPath(places.workFolder, "language.dat");
  const std::string user =
      joinPath(joinPath(joinPath(places.home, ".local/share"), "dunmarrow-ce"), "language.dat");
  const std::string system = joinPath(joinPath(places.dataDirs, "dunmarrow-ce"), "language.dat");
  const auto find = [&] {
    return findDataFile(systemFileSystem(), places, "language.dat", "dunmarrow-ce");
  };
  try {
    find();
    ADD_FAILURE() << "found a file that is nowhere";
  } catch (const FileError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message, "language.dat is in none of these places:\n  " + work + "\n  " + user +
                           "\n  " + system);
  }
  test::writeFile(system, {});
  EXPECT_EQ(find(), system);
  test::writeFile(user, {});
  EXPECT_EQ(find(), user);
  // Something at the name in the work folder ends the search: a folder of
  // that name is reported as what it is when it is opened.
  fs::create_directory("work/language.dat");
  EXPECT_EQ(find(), work);
}

}  // namespace
}  // namespace dm
