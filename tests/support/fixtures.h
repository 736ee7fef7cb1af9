// Helpers the tests share: a scratch folder, whole files, and a text table
// with telling texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files/whole_file.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/language_file.h"
#include "core/text/languages.h"
#include "core/text/text_table.h"

namespace dm::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder that the test works in; the old working folder comes back
// afterwards.
class ScratchDir {
 public:
  ScratchDir() : old_(std::filesystem::current_path()) {
    // A name no other test has taken: create_directory makes it only when
    // nothing is there.
    std::random_device random;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    do {
      std::string name = "dm-test-";
      for (int k = 0; k < 8; ++k) name += letters[random() % letters.size()];
      path_ = std::filesystem::temp_directory_path() / name;
    } while (!std::filesystem::create_directory(path_));
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

inline void writeFile(const std::string& name, const Bytes& bytes) { writeWholeFile(name, bytes); }

// The names of the temporary files of save0.sav's backup in the folder, as
// a run that was stopped on the way leaves them.
inline std::vector<std::string> backupTemporaries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".save0.sav.bak.")) names.push_back(name);
  }
  return names;
}

// The file's bytes; none when it cannot be read.
inline Bytes readFile(const std::string& name) {
  try {
    return readWholeFile(name);
  } catch (const std::exception&) {
    return {};
  }
}

inline void putBytes(Bytes& bytes, std::size_t at, std::string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    bytes.at(at + k) = static_cast<std::uint8_t>(text[k]);
  }
}

// A save title as the game stores it: its count byte, then the text.
inline void putTitle(Bytes& bytes, std::string_view title) {
  bytes.at(kTitleCountAt) = static_cast<std::uint8_t>(title.size() + 1);
  putBytes(bytes, kTitleAt, title);
}

// Both tables of the language file's bytes, which must be long enough.
inline LanguageFile languageFileOf(const Bytes& bytes) {
  if (bytes.size() < kLanguageFileSize) throw std::runtime_error("too short for a language file");
  return decodeLanguageFile(
      std::span<const std::uint8_t, kLanguageFileSize>(bytes.data(), kLanguageFileSize));
}

// Where element k (from 1) of a field of the English table lies in
// language.dat, and how many bytes it takes.
struct FieldPlace {
  std::size_t at;
  std::size_t size;
};
inline FieldPlace englishField(std::string_view key, std::size_t element = 1) {
  const TextTable table;
  for (const auto& field : textTableLayout(table)) {
    if (field.key != key) continue;
    return {languageOfCode("en")->fileOffset + field.offset + (element - 1) * field.elementSize(),
            field.elementSize()};
  }
  throw std::invalid_argument("no field " + std::string(key));
}

// A table whose every text names its field, so a test can tell them apart.
inline TextTable sampleTable() {
  TextTable t;
  t.heroCount = 13;
  for (std::size_t k = 0; k < kHeroes; ++k) {
    t.pointsPerLevel[k] = static_cast<std::int16_t>(k + 1);
    t.heroNames[k] = "Hero" + std::to_string(k + 1);
    t.heroIds[k] = "ID" + std::to_string(k + 1) + "_";
    t.levelThresholds[k] = 1000 * static_cast<std::int32_t>(k + 1);
  }
  t.creditLines = {"Copyright one", "Copyright two"};
  t.heroMarker = "#HERO#";
  t.moneyMarker = "$PURSE$";
  t.noMoneyMarker = "No purse marker";
  t.balanceNotFound = "Balance not found";
  t.saveMenuHeading = "Choose a save";
  t.saveMenuHelp = "Press a slot key";
  t.versionLine = "Version 1";
  t.buildLine = "Build 2";
  t.editorTitle = "The Title";
  t.escHelp = "ESC - leave";
  t.escWithoutSaving = "ESC - no save";
  t.spaceRestores = "SPACE - restore";
  t.enterSaves = "ENTER - save";
  t.moneySearchProgress = "Purse at ";
  t.heroSearchProgress = " at ";
  t.pressAKey = "Press a key";
  t.heroMenuHeading = "Who?";
  t.editorHeading = "Editing ";
  t.currentBalancePrompt = "Balance now: ";
  t.balanceNotFoundHint = "Try again";
  t.pressAnyKey = "Press any key";
  t.storedBalanceLabel = "Stored: ";
  t.newBalancePrompt = "New balance: ";
  t.moneyFieldLabel = "Field at ";
  t.searchByValueQuestion = "Search by value (Y/N)?";
  t.moneyEntry = "Money";
  for (std::size_t k = 0; k < 8; ++k) t.slotFiles[k] = "save" + std::to_string(k) + ".sav";
  for (std::size_t k = 0; k < 17; ++k) {
    t.parameterLabels[k] = "Label" + std::to_string(k + 1);
    t.parameterPrompts[k] = "Prompt" + std::to_string(k + 1) + "? ";
  }
  t.warningLines = {"Warning one", "Warning two", "Warning three"};
  return t;
}

// The balance as a save holds it, four bytes little-endian at at.
inline void putBalance(Bytes& bytes, std::size_t at, std::int32_t balance) {
  const auto value = static_cast<std::uint32_t>(balance);
  for (std::size_t k = 0; k < 4; ++k) {
    bytes.at(at + k) = static_cast<std::uint8_t>(value >> (8 * k));
  }
}

// The balance at pos; bytes outside the file count as 0.
inline std::int32_t balanceAt(const Bytes& bytes, std::int64_t pos) {
  std::uint32_t value = 0;
  for (std::int64_t k = 0; k < 4; ++k) {
    const std::int64_t at = pos + k;
    if (at >= 0 && at < std::ssize(bytes)) {
      value |= std::uint32_t{bytes[static_cast<std::size_t>(at)]} << (8 * k);
    }
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace dm::test
