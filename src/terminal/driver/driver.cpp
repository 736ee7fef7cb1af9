/*
 * Takes one run through its screens: a language, a save, a scan for the lead hero, then the hero
 * menu until Esc, and the farewell. The steps pass their results on through RunState: the language
 * screen picks run.table, the save screen creates run.save, and the hero loop needs both. Search
 * results and the money state stay there between visits to the menu, and a write that changed
 * bytes adds a WriteRecord. An exception skips the farewell but leaves the records in place, so
 * writeSummary can still list them.
 */
#include "terminal/driver/driver.h"

#include <array>
#include <string_view>

#include "core/files/file_paths.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/hero_locator.h"
#include "core/savefile/save_slots.h"
#include "core/text/cp866.h"
#include "core/text/languages.h"
#include "terminal/screens/frame.h"
#include "terminal/screens/hero_menu.h"
#include "terminal/screens/menu_key.h"
#include "terminal/screens/money_editor.h"
#include "terminal/screens/parameter_editor.h"
#include "terminal/screens/progress_line.h"
#include "terminal/screens/save_menu.h"

namespace dm {
namespace {

// The language screen: one line per language from here down, the Esc line
// below them.
constexpr ScreenPosition kFirstLanguageAt{30, 12};
// Languages start at row 12, so there is room for three above this line; a fourth would share row
// 15 with it.
constexpr ScreenPosition kExitAt{30, 15};
constexpr ScreenPosition kFarewellAt{1, 25};

// Shows the language screen; false when it is left with Esc.
bool languageScreen(Console& con, RunState& run) {
  con.setBackground(Colour::kWhite);
  con.setTextColour(Colour::kBlack);
  con.clearScreen();
  ScreenPosition at = kFirstLanguageAt;
  for (const Language& language : languages()) {
    writeAt(con, at, Colour::kBlue, std::string(1, static_cast<char>(language.screenKey)) + ". ");
    con.write(language.screenName);
    ++at.row;
  }
  writeAt(con, kExitAt, Colour::kRed, "ESC - exit");
  for (;;) {
    run.choice.lastKey = readMenuKey(con);
    for (const Language& language : languages()) {
      // readMenuKey gives letters as Latin capitals, so a screenKey that is a small letter would
      // never match.
      if (run.choice.lastKey == language.screenKey) {
        run.table = tableOf(run.tables, language);
        return true;
      }
    }
    if (run.choice.lastKey == kEsc) return false;
  }
}

// The slot whose key was pressed, if its file is there; 0 for none.
int slotChosenBy(std::uint8_t key, const SlotCatalogue& slots) {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (key == slotKey(slot) && slots.slotPresent(slot)) return slot;
  }
  return 0;
}

// Shows the save screen and waits for the key of a slot that has a file;
// false when it is left with Esc. The save the menu showed is the one
// edited: its file as the table names it, held from now on.
bool saveScreen(Console& con, FileSystem& files, RunState& run) {
  con.clearScreen();
  drawHeader(con, run.table);
  drawSaveMenu(con, files, run.table, run.slots, run.saveFolder);
  for (;;) {
    run.choice.lastKey = readMenuKey(con);
    if (run.choice.lastKey == kEsc) return false;
    // A key without a slot, or a slot whose file is absent, gives 0 and the loop reads on. Slots
    // count from 1 and slotFiles from 0, so slot 1 takes slotFiles[0].
    if (const int slot = slotChosenBy(run.choice.lastKey, run.slots)) {
      const std::string& name = run.table.slotFiles[static_cast<std::size_t>(slot - 1)];
      run.save = std::make_unique<HeldSave>(files, joinPath(run.saveFolder, name));
      // Has to come before the first write, which happens in the hero loop at the earliest.
      if (run.keepBackup) run.save->keepBackup();
      return true;
    }
  }
}

void leadHeroScan(Console& con, FileSystem& files, RunState& run) {
  con.clearScreen();
  ProgressLine progress(con, run.table.heroNames[0] + run.table.heroSearchProgress);
  findLeadHero(files, run.save->path(), run.table, run.search, progress);
}

void searchHero(Console& con, FileSystem& files, RunState& run, int hero) {
  con.clearScreen();
  con.setTextColour(Colour::kBlue);
  ProgressLine progress(
      con, run.table.heroNames[static_cast<std::size_t>(hero - 1)] + run.table.heroSearchProgress);
  findHero(files, run.save->path(), run.table, run.search, hero, progress);
}

void editHero(Console& con, FileSystem& files, RunState& run) {
  const int hero = run.choice.hero;
  // Heroes are searched when first chosen, not all at once; a result already in run.search is used
  // again.
  if (!run.search.hero(hero).searched()) searchHero(con, files, run, hero);
  // Back to the menu without a message: there a hero in the state kNotFound is drawn in dark grey.
  if (!run.search.hero(hero).found()) return;
  const std::int64_t base = heroBlockBase(run.table, hero, run.search.hero(hero).position());
  // The values are read from the file at each visit, so the session starts from what earlier
  // writes left there.
  HeroEditSession session(run.table, hero, readHero(files, run.save->path(), base), run.heroEdits);
  run.choice.lastKey = parameterEditor(con, run.table, session);
  // Taken before the Esc test, so what the session carries reaches the next hero even when this
  // edit is abandoned.
  run.heroEdits = session.carry();
  if (run.choice.lastKey == kEsc) return;
  const ChangeList changes = writeHero(*run.save, base, session.edited());
  if (changes.empty()) return;
  // The tables hold names in code page 866, as the console calls take them; WriteRecord::what is
  // UTF-8.
  const std::string name = cp866ToUtf8(run.table.heroNames[static_cast<std::size_t>(hero - 1)]);
  run.writes.push_back({heroLabel(hero, name) + " written", changedByteCount(changes)});
}

void heroLoop(Console& con, FileSystem& files, RunState& run) {
  for (;;) {
    // heroMenu reads keys only while the entry is kNothing. With an old kMoney left here, any key,
    // even Esc, would open the money page again; with an old kHero, an unlisted key would reopen
    // the last hero.
    run.choice.entry = MenuEntry::kNothing;
    con.clearScreen();
    drawHeader(con, run.table);
    heroMenu(con, run.table, run.search, run.choice);
    if (run.choice.entry == MenuEntry::kMoney) {
      const ChangeList changes = moneyEditor(con, *run.save, run.table, run.search, run.money);
      if (!changes.empty()) {
        run.writes.push_back({"balance written at " + std::to_string(run.money.field.position()),
                              changedByteCount(changes)});
      }
      continue;
    }
    // Esc in the parameter editor also lands in lastKey but does not end the loop, because
    // heroMenu reads a new key before this test is reached.
    if (run.choice.lastKey == kEsc) return;
    editHero(con, files, run);
  }
}

void farewell(Console& con, const TextTable& table) {
  con.setBackground(Colour::kBlack);
  con.clearScreen();
  con.moveCursor(kFarewellAt);
  con.setTextColour(Colour::kLightGrey);
  for (std::string_view line :
       {std::string_view(), std::string_view("Dunmarrow CE"),
        std::string_view(table.creditLines[0]), std::string_view(table.creditLines[1]),
        std::string_view(table.versionLine), std::string_view(table.buildLine), std::string_view(),
        std::string_view(kSiteLine), std::string_view(kMakersLine)}) {
    con.write(line);
    con.endLine();
  }
}

}  // namespace

std::vector<std::string> writeSummary(const RunState& run, const std::string& program) {
  std::vector<std::string> lines;
  // No save is held when the run ended before a slot was picked, by Esc or by an exception.
  if (!run.save) return lines;
  const std::string& save = run.save->path();
  for (const WriteRecord& write : run.writes) {
    std::string line = program;
    line.append(": ").append(save).append(": ").append(write.what);
    line.append(" (").append(byteCount(write.bytesChanged)).append(" changed)");
    lines.push_back(line);
  }
  if (!run.save->backupPath().empty()) {
    std::string line = program;
    line.append(": backup of ").append(save).append(" before this run: ");
    lines.push_back(line.append(run.save->backupPath()));
  }
  return lines;
}

int runEditor(Console& con, FileSystem& files, RunState& run) {
  run.search.anchorHero = 1;
  // The first language's table is current until the language screen picks one.
  run.table = tableOf(run.tables, languages().front());
  // The order matters: leadHeroScan and heroLoop dereference run.save, which stays null until
  // saveScreen returns true. Esc on either screen goes straight to the farewell.
  if (languageScreen(con, run) && saveScreen(con, files, run)) {
    leadHeroScan(con, files, run);
    heroLoop(con, files, run);
  }
  farewell(con, run.table);
  return 0;
}

}  // namespace dm
