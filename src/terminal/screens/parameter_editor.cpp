#include "terminal/screens/parameter_editor.h"

#include <array>
#include <optional>
#include <string>

#include "core/rules/hero_fields.h"
#include "terminal/screens/frame.h"
#include "terminal/screens/menu_key.h"

namespace dm {
namespace {

// The columns of the two blocks of rows, by the column their labels start
// in (the field table's): where the "= " mark and the two values stand.
struct Block {
  int markColumn;
  int readColumn;
  int editedColumn;
};
constexpr int kLeftLabelColumn = 8;
constexpr Block kLeft{24, 26, 30};
constexpr Block kRight{56, 58, 65};
constexpr ScreenPosition kEscHelpAt{8, 20};
constexpr ScreenPosition kSpaceHelpAt{8, 21};
constexpr ScreenPosition kEnterHelpAt{8, 22};
constexpr ScreenPosition kKeyPromptAt{8, 24};
constexpr ScreenPosition kValuePromptAt{31, 24};
constexpr std::uint8_t kRestoreKey = ' ';
// The edited column's values stand behind this mark (code page 866 │).
constexpr std::string_view kEditedMark = "\xB3 ";

const Block& blockOf(const HeroField& field) {
  return field.column == kLeftLabelColumn ? kLeft : kRight;
}

const std::string& textOf(const std::array<std::string, 17>& texts, int k) {
  return texts[static_cast<std::size_t>(k - 1)];
}

// "1. Life", "A. Spell resist": the key, then the field's label.
void writeKeyedLabel(Console& con, const TextTable& table, const HeroField& field) {
  con.moveCursor(field.column, field.row);
  con.writeChar(static_cast<std::uint8_t>(field.key));
  con.write(". ");
  con.write(textOf(table.parameterLabels, field.label));
}

void drawLabels(Console& con, const TextTable& table, const HeroEditSession& session) {
  con.setTextColour(Colour::kBlack);
  for (const HeroField& field : heroFields()) {
    if (field.role != FieldRole::kEditable) continue;
    writeKeyedLabel(con, table, field);
    con.moveCursor(blockOf(field).markColumn, field.row);
    con.write("= ");
  }
  // Offered until the talent has been granted once in the run.
  for (const HeroField& field : heroFields()) {
    if (field.role == FieldRole::kTalent && session.read().talent == 0) {
      writeKeyedLabel(con, table, field);
    }
  }
}

// One column of values: the read ones (grey) or the edited ones (black).
void drawValues(Console& con, const HeroEditSession& session, bool edited) {
  con.setTextColour(edited ? Colour::kBlack : Colour::kDarkGrey);
  for (const HeroField& field : heroFields()) {
    if (field.role != FieldRole::kEditable) continue;
    const Block& block = blockOf(field);
    con.moveCursor(edited ? block.editedColumn : block.readColumn, field.row);
    if (edited) con.write(kEditedMark);
    con.writeNumber(edited ? session.editedValue(field) : session.readValue(field));
    if (field.percent) con.write("%");
  }
}

// What the level rule derives: a grey label, then the value behind "= ".
void drawDerived(Console& con, const TextTable& table, const HeroEditSession& session) {
  for (const HeroField& field : heroFields()) {
    if (field.role != FieldRole::kDerived) continue;
    writeAt(con, {field.column, field.row}, Colour::kDarkGrey,
            textOf(table.parameterLabels, field.label));
    writeAt(con, {blockOf(field).markColumn, field.row}, Colour::kBlack, "= ");
    con.writeNumber(session.editedValue(field));
  }
}

void drawScreen(Console& con, const TextTable& table, const HeroEditSession& session) {
  con.clearScreen();
  drawHeader(con, table);
  writeAt(con, kHeadingAt, Colour::kBlue, table.editorHeading);
  con.write(table.heroNames[static_cast<std::size_t>(session.hero() - 1)]);
  drawLabels(con, table, session);
  drawValues(con, session, false);
  drawValues(con, session, true);
  drawDerived(con, table, session);
  writeAt(con, kEscHelpAt, Colour::kRed, table.escWithoutSaving);
  writeAt(con, kSpaceHelpAt, Colour::kRed, table.spaceRestores);
  writeAt(con, kEnterHelpAt, Colour::kRed, table.enterSaves);
  writeAt(con, kKeyPromptAt, Colour::kBlue, table.pressAKey);
  con.moveCursor(kValuePromptAt);
}

// The field's prompt behind the key prompt, then a number in its range; a
// prompt left with Esc keeps the value.
void askFor(Console& con, const TextTable& table, const HeroField& field,
            HeroEditSession& session) {
  con.write(textOf(table.parameterPrompts, field.prompt));
  const auto value =
      con.readNumber(static_cast<std::int32_t>(field.min), static_cast<std::int32_t>(field.max));
  if (value) session.set(field, *value);
}

void applyKey(Console& con, const TextTable& table, std::uint8_t key, HeroEditSession& session) {
  if (key == kRestoreKey) {
    session.restore();
    return;
  }
  const HeroField* field = key < 0x80 ? heroFieldOfKey(static_cast<char>(key)) : nullptr;
  if (field == nullptr) return;  // any other key: the screen is only drawn again
  if (field->role == FieldRole::kTalent) {
    session.grantTalent();
  } else {
    askFor(con, table, *field, session);
  }
}

}  // namespace

std::uint8_t parameterEditor(Console& con, const TextTable& table, HeroEditSession& session) {
  for (;;) {
    drawScreen(con, table, session);
    const std::uint8_t key = readMenuKey(con);
    if (key == kEnter || key == kEsc) {
      // A number typed ahead belongs to this visit's prompts, no later one.
      con.dropRestOfLine();
      return key;
    }
    applyKey(con, table, key, session);
  }
}

}  // namespace dm
