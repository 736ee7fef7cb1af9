// Helpers the tests share: a scratch folder, a text table with telling
// texts, and ways to read the screen model.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/screen.h"
#include "text/language.h"

namespace dm::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder that the test works in; the old working folder comes back
// afterwards.
class ScratchDir {
 public:
  ScratchDir() : old_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dm-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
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

inline void writeFile(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putBytes(Bytes& bytes, std::size_t at, std::string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k)
    bytes.at(at + k) = static_cast<std::uint8_t>(text[k]);
}

// A table whose every text names its field, so a test can tell them apart.
inline Ls sampleTable() {
  Ls t;
  t.hn = 13;
  for (int k = 0; k < kHeroes; ++k) {
    t.spts[k] = static_cast<std::int16_t>(k + 1);
    t.name[k] = "Hero" + std::to_string(k + 1);
    t.id[k] = "ID" + std::to_string(k + 1) + "_";
    t.lcap[k] = 1000 * (k + 1);
  }
  t.copyright = {"Copyright one", "Copyright two"};
  t.marker = {"#HERO#", "$PURSE$"};
  t.sorry = {"No purse marker", "Balance not found"};
  t.selsave = {"Choose a save", "Press a slot key"};
  t.ver = "Version 1";
  t.bld = "Build 2";
  t.title = "The Title";
  t.esc = "ESC - leave";
  t.escwos = "ESC - no save";
  t.space = "SPACE - restore";
  t.enter = "ENTER - save";
  t.searchforacc = "Purse at ";
  t.searchforper = " at ";
  t.plssel = "Press a key";
  t.who = "Who?";
  t.what = "Editing ";
  t.howmuch = "Balance now: ";
  t.wrong = "Try again";
  t.pressany = "Press any key";
  t.balance = "Stored: ";
  t.nbalance = "New balance: ";
  t.accn = "Field at ";
  t.doyou = "Search by value (Y/N)?";
  t.addmoney = "Money";
  for (int k = 0; k < 8; ++k) t.saves[k] = "save" + std::to_string(k) + ".sav";
  for (int k = 0; k < 17; ++k) {
    t.param[k] = "Label" + std::to_string(k + 1);
    t.nparam[k] = "Prompt" + std::to_string(k + 1) + "? ";
  }
  t.warning = {"Warning one", "Warning two", "Warning three"};
  return t;
}

// count cells of a row from column on, as text.
inline std::string textAt(const Screen& screen, int column, int row, int count) {
  return screen.rowText(row).substr(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(count));
}

// Whether the row holds text at column, in colour fg.
inline bool shows(const Screen& screen, int column, int row, std::string_view text, int fg) {
  if (textAt(screen, column, row, static_cast<int>(text.size())) != text) return false;
  for (int k = 0; k < static_cast<int>(text.size()); ++k) {
    if (screen.at(column + k, row).fg != fg) return false;
  }
  return true;
}

// The row from column on, with trailing blanks cut.
inline std::string trimmedRow(const Screen& screen, int row, int column = 1) {
  std::string text = screen.rowText(row).substr(static_cast<std::size_t>(column - 1));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Whether the screen holds nothing but blanks.
inline bool screenBlank(const Screen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    if (!trimmedRow(screen, row).empty()) return false;
  }
  return true;
}

// Whether the progress line at (3, 2) shows text and its four blanks in blue,
// and nothing else stands in its row.
inline bool progressShows(const Screen& screen, const std::string& text) {
  return shows(screen, 3, 2, text + "    ", 1) && trimmedRow(screen, 2) == "  " + text;
}

}  // namespace dm::test
