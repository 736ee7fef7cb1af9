#include "terminal/screens/parameter_editor.h"

#include <array>
#include <optional>
#include <string>

#include "core/rules/hero_fields.h"
#include "terminal/screens/frame.h"
#include "terminal/screens/menu_key.h"

namespace dm {
namespace {

// The two blocks of rows: where labels, "= " marks and the two value
// columns stand.
struct Block {
  int labelColumn;
  int markColumn;
  int readColumn;
  int editedColumn;
};
constexpr Block kLeft{8, 24, 26, 30};
constexpr Block kRight{40, 56, 58, 65};
constexpr int kFirstRow = 10;
constexpr ScreenPosition kTalentLineAt{8, 18};
constexpr int kDerivedRow = 15;  // next level, level, points
constexpr ScreenPosition kEscHelpAt{8, 20};
constexpr ScreenPosition kSpaceHelpAt{8, 21};
constexpr ScreenPosition kEnterHelpAt{8, 22};
constexpr ScreenPosition kKeyPromptAt{8, 24};
constexpr ScreenPosition kValuePromptAt{31, 24};

// The prompt of the field a key edits, counted from 1: the row's own, but
// those of D and E lie crosswise to their labels.
int promptOf(char key) {
  if (key >= '1' && key <= '8') return key - '0';
  switch (key) {
    case 'A':
      return 10;
    case 'B':
      return 11;
    case 'C':
      return 12;
    case 'D':
      return 14;
    case 'E':
      return 13;
    default:
      return 0;
  }
}

constexpr std::uint8_t kTalentKey = '9';
constexpr std::uint8_t kRestoreKey = ' ';

const std::string& label(const TextTable& table, int k) {
  return table.parameterLabels[static_cast<std::size_t>(k - 1)];
}

void drawLabels(Console& con, const TextTable& table, const HeroRecord& read) {
  con.setTextColour(Colour::kBlack);
  for (int k = 1; k <= 8; ++k) {
    const int row = kFirstRow + k - 1;
    con.moveCursor(kLeft.labelColumn, row);
    con.writeNumber(k);
    con.write(". ");
    con.write(label(table, k));
    con.moveCursor(kLeft.markColumn, row);
    con.write("= ");
  }
  for (int k = 10; k <= 14; ++k) {
    const int row = kFirstRow + k - 10;
    con.moveCursor(kRight.labelColumn, row);
    con.writeChar(static_cast<std::uint8_t>('A' + k - 10));
    con.write(". ");
    con.write(label(table, k));
    con.moveCursor(kRight.markColumn, row);
    con.write("= ");
  }
  // Offered until the talent has been granted once in the run.
  if (read.talent == 0) {
    con.moveCursor(kTalentLineAt);
    con.write("9. ");
    con.write(label(table, 9));
  }
}

// One column of values: the read ones (grey) or the edited ones (black).
void drawValues(Console& con, const HeroRecord& record, bool edited) {
  con.setTextColour(edited ? Colour::kBlack : Colour::kDarkGrey);
  const std::string mark = edited ? "\xB3 " : "";
  const auto column = [&](const Block& block) {
    return edited ? block.editedColumn : block.readColumn;
  };
  // Each value on the row of its key: 1 to 8 down the left block, A to E
  // down the right one, where the resistances A to C are percentages.
  for (const HeroField& field : heroFields()) {
    const bool left = field.key <= '8';
    con.moveCursor(column(left ? kLeft : kRight), kFirstRow + field.key - (left ? '1' : 'A'));
    con.write(mark);
    con.writeNumber(fieldValue(record, field));
    if (field.key >= 'A' && field.key <= 'C') con.write("%");
  }
}

void drawDerived(Console& con, const TextTable& table, const LevelState& level,
                 const HeroRecord& edited) {
  const std::array<std::int64_t, 3> values = {level.nextLevelAt, edited.level, edited.skillPoints};
  for (int k = 0; k < 3; ++k) {
    const int row = kDerivedRow + k;
    writeAt(con, {kRight.labelColumn, row}, Colour::kDarkGrey, label(table, 15 + k));
    writeAt(con, {kRight.markColumn, row}, Colour::kBlack, "= ");
    con.writeNumber(values[static_cast<std::size_t>(k)]);
  }
}

void drawPass(Console& con, const TextTable& table, int hero, HeroEdit& edit, LevelState& level) {
  con.clearScreen();
  drawHeader(con, table);
  writeAt(con, kHeadingAt, Colour::kBlue, table.editorHeading);
  con.write(table.heroNames[static_cast<std::size_t>(hero - 1)]);
  drawLabels(con, table, edit.read);
  drawValues(con, edit.read, false);
  drawValues(con, edit.edited, true);
  applyLevelRule(table, hero, edit, level);
  drawDerived(con, table, level, edit.edited);
  writeAt(con, kEscHelpAt, Colour::kRed, table.escWithoutSaving);
  writeAt(con, kSpaceHelpAt, Colour::kRed, table.spaceRestores);
  writeAt(con, kEnterHelpAt, Colour::kRed, table.enterSaves);
  writeAt(con, kKeyPromptAt, Colour::kBlue, table.pressAKey);
  con.moveCursor(kValuePromptAt);
}

std::optional<std::int32_t> askNumber(Console& con, const TextTable& table, int prompt,
                                      std::int32_t min, std::int32_t max) {
  con.write(table.parameterPrompts[static_cast<std::size_t>(prompt - 1)]);
  return con.readNumber(min, max);
}

void applyKey(Console& con, const TextTable& table, std::uint8_t key, HeroEdit& edit) {
  HeroRecord& edited = edit.edited;
  if (key == kRestoreKey) {
    edited = edit.read;
  } else if (key == kTalentKey) {
    edit.read.talent = kTalentGranted;
    edited.talent = edit.read.talent;
  } else if (const HeroField* field =
                 key < 0x80 ? heroFieldOfKey(static_cast<char>(key)) : nullptr) {
    // The range is what the save can keep: one byte, or 32 bits for the
    // experience.
    const auto min = static_cast<std::int32_t>(field->min);
    const auto max = static_cast<std::int32_t>(field->max);
    // A prompt left with Esc keeps the value.
    if (const auto value = askNumber(con, table, promptOf(field->key), min, max)) {
      setField(edited, *field, *value);
    }
  }
}

}  // namespace

std::uint8_t parameterEditor(Console& con, const TextTable& table, int hero, HeroEdit& edit,
                             LevelState& level) {
  for (;;) {
    drawPass(con, table, hero, edit, level);
    const std::uint8_t key = readMenuKey(con);
    if (key == kEnter || key == kEsc) {
      // A number typed ahead belongs to this visit's prompts, no later one.
      con.dropRestOfLine();
      return key;
    }
    applyKey(con, table, key, edit);
  }
}

}  // namespace dm
