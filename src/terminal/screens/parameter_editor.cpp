#include "terminal/screens/parameter_editor.h"

#include <array>
#include <optional>
#include <string>

#include "core/rules/hero_fields.h"
#include "terminal/screens/frame.h"
#include "terminal/screens/menu_key.h"

namespace dm {
namespace {

// Where the help lines and the prompts stand, from the screen's layout.
constexpr ScreenPosition kEscHelpAt{kParameterScreen.helpColumn, kParameterScreen.firstHelpRow};
constexpr ScreenPosition kSpaceHelpAt{kParameterScreen.helpColumn,
                                      kParameterScreen.firstHelpRow + 1};
constexpr ScreenPosition kEnterHelpAt{kParameterScreen.helpColumn,
                                      kParameterScreen.firstHelpRow + 2};
constexpr ScreenPosition kKeyPromptAt{kParameterScreen.keyPromptColumn, kParameterScreen.promptRow};
constexpr ScreenPosition kValuePromptAt{kParameterScreen.valuePromptColumn,
                                        kParameterScreen.promptRow};
constexpr std::uint8_t kRestoreKey = ' ';
// The edited column's values stand behind this mark (code page 866 │).
constexpr std::string_view kEditedMark = "\xB3 ";

const std::string& textOf(const std::array<std::string, 17>& texts, int k) {
  return texts[static_cast<std::size_t>(k - 1)];
}

// "1. Life", "A. Spell resist": the key, then the field's label.
void writeKeyedLabel(Console& con, const TextTable& table, const HeroField& field) {
  con.moveCursor(field.block->labelColumn, field.row);
  con.writeChar(static_cast<std::uint8_t>(field.key));
  con.write(kParameterScreen.keySeparator);
  con.write(textOf(table.parameterLabels, field.label));
}

void drawLabels(Console& con, const TextTable& table, const HeroEditSession& session) {
  con.setTextColour(Colour::kBlack);
  for (const HeroField& field : heroFields()) {
    if (field.role != FieldRole::kEditable) continue;
    writeKeyedLabel(con, table, field);
    con.moveCursor(field.block->markColumn, field.row);
    con.write(kParameterScreen.valueMark);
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
    const ParameterBlock& block = *field.block;
    con.moveCursor(edited ? block.editedColumn : block.readColumn, field.row);
    if (edited) con.write(kEditedMark);
    con.writeNumber(edited ? session.editedValue(field) : session.readValue(field));
    if (field.percent) con.write("%");
  }
}

// What the level rule derives: a grey label, then the value behind its mark.
void drawDerived(Console& con, const TextTable& table, const HeroEditSession& session) {
  for (const HeroField& field : heroFields()) {
    if (field.role != FieldRole::kDerived) continue;
    writeAt(con, {field.block->labelColumn, field.row}, Colour::kDarkGrey,
            textOf(table.parameterLabels, field.label));
    writeAt(con, {field.block->markColumn, field.row}, Colour::kBlack, kParameterScreen.valueMark);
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
