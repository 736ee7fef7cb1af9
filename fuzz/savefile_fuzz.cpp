// The searches and the hero block codec on any save, any table and any state
// of a run: the lead hero scan, findperson, both money searches, getdata and
// putdata and the balance write give what the rules give when they are
// followed one position and one byte at a time (as written out below), down
// to the last cell of the screen; and no write changes a byte it should not,
// nor the length of the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/scripted_console.h"
#include "fuzz_support.h"
#include "savefile/hero_block.h"
#include "savefile/hero_locator.h"
#include "savefile/money_locator.h"
#include "screens/money_editor.h"

namespace dm::fuzz {
namespace {

const std::string kPara = "save0.sav";

// ---- The rules, one position at a time ----------------------------------

// The save as a file of bytes read one at a time: a seek sets the file
// position, each byte delivered moves it on, a read at or past the end
// delivers nothing.
class OneByOneFile {
 public:
  explicit OneByOneFile(const Bytes& bytes) : bytes_(bytes) {}

  std::int64_t size() const { return std::ssize(bytes_); }
  bool eof() const { return pos_ >= size(); }
  void seek(std::int64_t pos) { pos_ = pos; }
  std::optional<std::uint8_t> read() {
    if (pos_ < 0 || pos_ >= size()) return std::nullopt;
    return bytes_[static_cast<std::size_t>(pos_++)];
  }
  // Seeks to p and reads the key's length in bytes: whether they all lie in
  // the file and equal the key.
  bool matchesAt(std::int64_t p, const std::string& key) {
    seek(p);
    bool same = p >= 0 && p + std::ssize(key) <= size();
    for (char want : key) {
      const auto got = read();
      same = same && got && *got == static_cast<std::uint8_t>(want);
    }
    return same;
  }

 private:
  const Bytes& bytes_;
  std::int64_t pos_ = 0;  // where opening leaves it
};

std::uint8_t byteAt(const Bytes& bytes, std::int64_t pos) {
  return pos >= 0 && pos < std::ssize(bytes) ? bytes[static_cast<std::size_t>(pos)] : 0;
}

// A balance; the bytes past the end of the file count as 0.
std::int32_t balanceAt(const Bytes& bytes, std::int64_t pos) {
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) value |= std::uint32_t{byteAt(bytes, pos + k)} << (8 * k);
  return static_cast<std::int32_t>(value);
}

void putByte(Bytes& bytes, std::int64_t pos, std::uint8_t value) {
  if (pos >= 0 && pos < std::ssize(bytes)) bytes[static_cast<std::size_t>(pos)] = value;
}

void putLow(Bytes& bytes, std::int64_t pos, std::int64_t value, int width) {
  for (int k = 0; k < width; ++k)
    putByte(bytes, pos + k, static_cast<std::uint8_t>(value >> (8 * k)));
}

// The progress line at (3, 2), written for every position tried. Every
// write starts at the same cell, so the screen ends with each cell as the
// last write that reached it left it; the lines are laid over each other
// here and put on the screen once, which keeps long searches cheap.
class ProgressByRule {
 public:
  explicit ProgressByRule(std::string prefix) : cells_(std::move(prefix)), prefix_(cells_.size()) {}

  void show(std::int64_t position) {
    // The number in decimal and four blanks, built from the back.
    std::array<char, 28> text{};
    std::size_t from = text.size() - 4;
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), ' ');
    std::uint64_t magnitude = position < 0 ? 0 - static_cast<std::uint64_t>(position)
                                           : static_cast<std::uint64_t>(position);
    do {
      text[--from] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (position < 0) text[--from] = '-';
    last_ = prefix_ + (text.size() - from);
    if (cells_.size() < last_) cells_.resize(last_);
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
              cells_.begin() + static_cast<std::ptrdiff_t>(prefix_));
    shown_ = true;
  }

  // Puts the lines on the screen, with the cursor behind the last one.
  void drawOn(Console& con) const {
    if (!shown_) return;
    con.moveCursor(3, 2);
    con.write(cells_);
    const std::size_t end = kColumns + 2 + last_;  // cell index behind the last line
    con.moveCursor(static_cast<int>(end % kColumns) + 1, static_cast<int>(end / kColumns) + 1);
  }

 private:
  std::string cells_;
  std::size_t prefix_;
  std::size_t last_ = 0;
  bool shown_ = false;
};

std::string keyOf(const Ls& lang, int hero) {
  return lang.id[static_cast<std::size_t>(hero - 1)] + lang.marker[0];
}

void leadScanByRule(Console& con, const Ls& lang, const Bytes& bytes, SearchState& s) {
  OneByOneFile file(bytes);
  const std::string key = keyOf(lang, 1);
  ProgressByRule progress(lang.name[0] + lang.searchforper);
  bool shown = false;  // each line is written in blue
  std::int64_t p = file.size() - 30;
  while (!file.eof() && p >= 0) {
    if (file.matchesAt(p, key)) {
      s.recad[1] = static_cast<std::int32_t>(p);
      break;
    }
    --p;
    shown = true;
    progress.show(p);
  }
  if (shown) con.setTextColour(1);
  progress.drawOn(con);
  s.sp = static_cast<std::int32_t>(p);
}

void findpersonByRule(Console& con, const Ls& lang, const Bytes& bytes, SearchState& s, int b) {
  std::int64_t p = s.recad[static_cast<std::size_t>(s.a)];
  con.clearScreen();
  const std::string key = keyOf(lang, b);
  auto& entry = s.recad[static_cast<std::size_t>(b)];
  entry = -1;
  OneByOneFile file(bytes);
  con.setTextColour(1);
  ProgressByRule progress(lang.name[static_cast<std::size_t>(b - 1)] + lang.searchforper);
  while (!file.eof() && entry < 0) {
    ++p;
    if (file.matchesAt(p, key)) {
      entry = static_cast<std::int32_t>(p);
      if (entry - s.recad[static_cast<std::size_t>(s.a)] < 1500) s.a = static_cast<std::int16_t>(b);
    }
    progress.show(p);
  }
  progress.drawOn(con);
  s.sp = static_cast<std::int32_t>(p);
}

void findmoneyByRule(Console& con, const Ls& lang, const Bytes& bytes, SearchState& s,
                     MoneyState& m) {
  std::int64_t sp = s.recad[1];
  con.clearScreen();
  const std::string& marker = lang.marker[1];
  auto& field = s.recad[kMoneyEntry];
  field = -1;
  OneByOneFile file(bytes);
  con.setTextColour(1);
  ProgressByRule progress(lang.searchforacc);
  while (!file.eof() && field < 0) {
    ++sp;
    // A marker whose offset byte would lie before the file passes as a miss.
    if (file.matchesAt(sp, marker) && sp >= 8) {
      sp -= 8;
      file.seek(sp);
      field = static_cast<std::int32_t>(sp + 8 + file.read().value_or(0));
      m.smoney = balanceAt(bytes, field);
    }
    progress.show(sp);
  }
  progress.drawOn(con);
  if (field < 0) m.mf = 0;
  if (field > 0) m.mf = 1;
  s.sp = static_cast<std::int32_t>(sp);
}

ValueSearch valueSearchByRule(Console& con, const Ls& lang, const Bytes& bytes, SearchState& s,
                              MoneyState& m) {
  if (s.sp <= 10000) return ValueSearch::kNoStart;
  ProgressByRule progress(lang.searchforacc);
  ValueSearch result = ValueSearch::kNotFound;
  for (;;) {
    const std::int32_t stored = balanceAt(bytes, s.sp);
    progress.show(s.sp);
    if (stored == m.money) {
      s.recad[kMoneyEntry] = s.sp;
      m.mf = 1;
      m.smoney = m.money;
      result = ValueSearch::kFound;
      break;
    }
    --s.sp;
    if (s.sp < 11000) break;
  }
  progress.drawOn(con);
  return result;
}

// The hero block: one byte at each place, the experience in four, the level
// stored minus one, per (written, never read) at +43 and +143.
struct BytePlace {
  int offset;
  std::int16_t Crec::*field;
  int bias;
};
constexpr std::array<BytePlace, 22> kBytePlaces = {{
    {45, &Crec::mp, 0},    {49, &Crec::lev, 1},   {57, &Crec::pts, 0},    {61, &Crec::life, 0},
    {65, &Crec::wis, 0},   {69, &Crec::mor, 0},   {73, &Crec::acc, 0},    {77, &Crec::strn, 0},
    {81, &Crec::reac, 0},  {85, &Crec::dex, 0},   {89, &Crec::drv, 0},    {93, &Crec::sr, 0},
    {97, &Crec::fr, 0},    {101, &Crec::er, 0},   {109, &Crec::clife, 0}, {113, &Crec::cwis, 0},
    {117, &Crec::cmor, 0}, {121, &Crec::cacc, 0}, {125, &Crec::cstrn, 0}, {129, &Crec::creac, 0},
    {133, &Crec::cdrv, 0}, {137, &Crec::cdex, 0},
}};
constexpr int kExpAt = 53;
constexpr std::array<int, 2> kPerAt = {43, 143};

// getdata by the rules; per keeps what it was, bytes past the end read as 0.
Crec readBlock(const Bytes& bytes, std::int64_t base, std::int32_t per) {
  Crec r;
  r.per = per;
  for (const BytePlace& place : kBytePlaces) {
    r.*place.field = static_cast<std::int16_t>(byteAt(bytes, base + place.offset) + place.bias);
  }
  r.exp = balanceAt(bytes, base + kExpAt);
  return r;
}

// putdata by the rules; what would lie past the end of the file is dropped.
void writeBlock(Bytes& bytes, std::int64_t base, const Crec& r) {
  for (int at : kPerAt) putLow(bytes, base + at, r.per, 2);
  for (const BytePlace& place : kBytePlaces) {
    putLow(bytes, base + place.offset, std::int64_t{r.*place.field} - place.bias, 1);
  }
  putLow(bytes, base + kExpAt, r.exp, 4);
}

// ---- One run ---------------------------------------------------------------

bool same(const SearchState& a, const SearchState& b) {
  return a.recad == b.recad && a.a == b.a && a.sp == b.sp;
}

bool same(const MoneyState& a, const MoneyState& b) {
  return a.mf == b.mf && a.money == b.money && a.smoney == b.smoney;
}

struct Op {
  int code;
  std::uint32_t x;
  std::uint32_t y;
};

class Run {
 public:
  explicit Run(FuzzedDataProvider& in) { setUp(in); }

  void play() {
    writeFile(path_, model_);
    for (const Op& op : ops_) {
      apply(op);
      DM_FUZZ_CHECK(same(s_, t_) && same(m_, n_));
      DM_FUZZ_CHECK(real_.screen() == rule_.screen());
    }
    DM_FUZZ_CHECK(readFile(path_) == model_);
  }

 private:
  void setUp(FuzzedDataProvider& in) {
    // Few distinct bytes make keys occur often, overlap and nearly match.
    std::vector<std::uint8_t> alphabet(in.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (auto& byte : alphabet) byte = in.ConsumeIntegral<std::uint8_t>();
    const auto pick = [&](std::uint8_t b) {
      return alphabet.empty() ? b : alphabet[b % alphabet.size()];
    };
    const auto text = [&](std::size_t maxLength) {
      std::string t = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, maxLength));
      for (char& c : t) c = static_cast<char>(pick(static_cast<std::uint8_t>(c)));
      return t;
    };
    for (int k = 0; k < kHeroes; ++k) {
      lang_.name[static_cast<std::size_t>(k)] = "H" + std::to_string(k + 1);
      lang_.id[static_cast<std::size_t>(k)] = text(12);
    }
    lang_.marker[0] = text(in.ConsumeBool() ? 80 : 3);
    lang_.marker[1] = text(in.ConsumeBool() ? 80 : 4);
    // Long texts wrap the progress line onto the next row.
    const auto filler = [&](char c) {
      const bool wraps = in.ConsumeBool();
      return std::string(in.ConsumeIntegralInRange<std::size_t>(wraps ? 70 : 0, wraps ? 80 : 3), c);
    };
    lang_.searchforper = filler('.');
    lang_.searchforacc = filler(',');
    lang_.accn = "at ";
    lang_.balance = "has ";
    lang_.nbalance = "new? ";

    const int blockChoice = in.ConsumeIntegralInRange<int>(0, 76);
    real_.setRefreshEvery(in.ConsumeIntegralInRange<int>(0, 3));

    const bool underWay = in.ConsumeBool();
    std::array<std::uint32_t, 16> start{};
    for (auto& value : start) value = underWay ? in.ConsumeIntegral<std::uint32_t>() : 0;
    s_.a = static_cast<std::int16_t>(underWay ? in.ConsumeIntegralInRange<int>(1, kHeroes) : 1);
    m_.smoney = in.ConsumeIntegral<std::int32_t>();

    ops_.resize(in.ConsumeIntegralInRange<std::size_t>(1, 8));
    for (Op& op : ops_) {
      op.code = in.ConsumeIntegralInRange<int>(0, 5);
      op.x = in.ConsumeIntegral<std::uint32_t>();
      op.y = in.ConsumeIntegral<std::uint32_t>();
    }
    struct Plant {
      int what;
      bool relative;  // at is a distance from the plant before
      std::uint32_t at;
      std::uint32_t value;
    };
    std::vector<Plant> plants(in.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (Plant& plant : plants) {
      plant.what = in.ConsumeIntegralInRange<int>(0, 15);
      plant.relative = in.ConsumeBool();
      plant.at = plant.relative ? static_cast<std::uint16_t>(in.ConsumeIntegral<std::int16_t>())
                                : in.ConsumeIntegral<std::uint32_t>();
      plant.value = in.ConsumeIntegral<std::uint32_t>();
    }
    // Saves above 10000 bytes let the search by value run.
    const std::size_t padding =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(10000, 12000) : 0;
    const std::uint8_t padByte = pick(in.ConsumeIntegral<std::uint8_t>());
    const std::uint32_t padAt = in.ConsumeIntegral<std::uint32_t>();

    for (std::uint8_t b : in.ConsumeRemainingBytes<std::uint8_t>()) model_.push_back(pick(b));
    model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(padAt % (model_.size() + 1)),
                  padding, padByte);
    std::int64_t planted = 0;
    for (const Plant& plant : plants) {
      const auto size = static_cast<std::int64_t>(model_.size());
      planted = plant.relative ? planted + static_cast<std::int16_t>(plant.at)
                               : static_cast<std::int64_t>(plant.at % (model_.size() + 1));
      planted = std::clamp<std::int64_t>(planted, 0, size);
      plantAt(plant.what, planted, plant.value);
    }

    // Blocks of a few bytes, so that matches fall across their edges, but
    // not more than a few hundred of them for a whole save.
    if (blockChoice < 64) block_ = static_cast<std::size_t>(blockChoice + 1) + model_.size() / 256;
    if (blockChoice >= 64) block_ = std::size_t{1} << (blockChoice - 58);
    if (blockChoice == 76) block_ = kSearchBlock;

    // A state that a run can be in: positions inside the file or just past
    // it, -1 or 0.
    const auto position = [&](std::uint32_t raw) {
      return static_cast<std::int32_t>(raw % (model_.size() + 42)) - 1;
    };
    if (underWay) {
      for (int k = 1; k <= kMoneyEntry; ++k) {
        s_.recad[static_cast<std::size_t>(k)] = position(start[static_cast<std::size_t>(k)]);
      }
      s_.sp = position(start[15]);
    }
    m_.mf = s_.recad[kMoneyEntry] > 0 ? 1 : 0;
    t_ = s_;
    n_ = m_;
  }

  // Puts a hero's key, the money marker with its offset byte, or a balance
  // into the save.
  void plantAt(int what, std::int64_t pos, std::uint32_t value) {
    std::string bytes;
    if (what < kHeroes) {
      bytes = keyOf(lang_, what + 1);
    } else if (what == kHeroes) {
      putByte(model_, pos - 8, static_cast<std::uint8_t>(value));
      bytes = lang_.marker[1];
    } else {
      putLow(model_, pos, static_cast<std::int32_t>(value), 4);
    }
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      putByte(model_, pos + static_cast<std::int64_t>(k), static_cast<std::uint8_t>(bytes[k]));
    }
  }

  void apply(const Op& op) {
    switch (op.code) {
      case 0:
        real_.clearScreen();
        rule_.clearScreen();
        leadHeroScan(real_, files_, lang_, kPara, s_, block_);
        leadScanByRule(rule_, lang_, model_, t_);
        break;
      case 1: {
        const int hero = 1 + static_cast<int>(op.x % kHeroes);
        findperson(real_, files_, lang_, kPara, s_, hero, block_);
        findpersonByRule(rule_, lang_, model_, t_, hero);
        break;
      }
      case 2:
        findmoney(real_, files_, lang_, kPara, s_, m_, block_);
        findmoneyByRule(rule_, lang_, model_, t_, n_);
        break;
      case 3:
        searchByValue(op);
        break;
      case 4:
        heroBlock(op);
        break;
      default:
        newBalance(op);
        break;
    }
  }

  void searchByValue(const Op& op) {
    // The balance typed: one that the save holds somewhere, or any.
    const bool held = (op.x & 1) != 0 && !model_.empty();
    const std::int32_t money =
        held ? balanceAt(model_, op.y % model_.size()) : static_cast<std::int32_t>(op.y);
    m_.money = n_.money = money;
    // A start of its own now and then, not only where the marker scan ended.
    if ((op.x & 2) != 0) {
      s_.sp = t_.sp = static_cast<std::int32_t>(9990 + (op.x >> 2) % (model_.size() + 100));
    }
    for (ScriptedConsole* con : {&real_, &rule_}) {
      con->setTextColour(1);
      con->clearScreen();
    }
    const ValueSearch result = valueSearch(real_, files_, lang_, kPara, s_, m_, block_);
    DM_FUZZ_CHECK(result == valueSearchByRule(rule_, lang_, model_, t_, n_));
  }

  // getdata, putdata with nothing changed, putdata with edits, getdata again.
  void heroBlock(const Op& op) {
    const int hero = 1 + static_cast<int>(op.x % kHeroes);
    const std::int32_t found = s_.recad[static_cast<std::size_t>(hero)];
    const std::int64_t base = found > 0 ? found + std::ssize(keyOf(lang_, hero)) + 6
                                        : (op.x >> 4) % (model_.size() + 200);
    const std::int32_t sp = static_cast<std::int32_t>(base);
    // Key 9 of the editor used earlier in the run, or not.
    const std::int32_t per = (op.x & 8) != 0 ? kPerOn : 0;

    HeroBlock block;
    block.crecord.per = per;
    getdata(files_, kPara, sp, block);
    DM_FUZZ_CHECK(block.crecord == readBlock(model_, base, per));
    DM_FUZZ_CHECK(block.newcrecord == block.crecord);

    // Unchanged: only the two copies of per may change.
    putdata(files_, kPara, sp, block);
    const Bytes after = readFile(path_);
    DM_FUZZ_CHECK(after.size() == model_.size());
    for (std::size_t k = 0; k < after.size(); ++k) {
      const std::int64_t offset = static_cast<std::int64_t>(k) - base;
      const bool perByte = offset == 43 || offset == 44 || offset == 143 || offset == 144;
      DM_FUZZ_CHECK(after[k] == model_[k] || perByte);
    }
    writeBlock(model_, base, block.newcrecord);
    DM_FUZZ_CHECK(after == model_);

    if (op.y == 0) return;
    std::minstd_rand edits(op.y);
    Crec& r = block.newcrecord;
    for (const BytePlace& place : kBytePlaces) {
      if (edits() % 2 == 0) r.*place.field = static_cast<std::int16_t>(edits());
    }
    if (edits() % 2 == 0) r.exp = static_cast<std::int32_t>(edits() * 2);
    if (edits() % 2 == 0) r.per = static_cast<std::int32_t>(edits());
    putdata(files_, kPara, sp, block);
    writeBlock(model_, base, r);
    DM_FUZZ_CHECK(readFile(path_) == model_);

    HeroBlock again;
    again.crecord.per = per;
    getdata(files_, kPara, sp, again);
    DM_FUZZ_CHECK(again.crecord == readBlock(model_, base, per));
  }

  // The account page of the money editor, once the field is known: the new
  // balance goes into its four bytes and nowhere else.
  void newBalance(const Op& op) {
    if (m_.mf != 1 || s_.recad[kMoneyEntry] < 1) return;
    const auto balance = static_cast<std::int32_t>(op.y);
    ScriptedConsole page(std::to_string(balance) + "\r");
    moneyEditor(page, files_, lang_, kPara, s_, m_);
    DM_FUZZ_CHECK(page.keysLeft() == 0);
    n_.money = n_.smoney = balance;
    putLow(model_, t_.recad[kMoneyEntry], balance, 4);
    DM_FUZZ_CHECK(readFile(path_) == model_);
  }

  ScratchFileSystem files_;
  const std::string path_ = scratchDir().file(kPara);
  Ls lang_;
  std::size_t block_ = kSearchBlock;
  std::vector<Op> ops_;
  Bytes model_;
  ScriptedConsole real_;
  ScriptedConsole rule_;
  SearchState s_, t_;  // the library's and the rules'
  MoneyState m_, n_;
};

}  // namespace
}  // namespace dm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  dm::fuzz::Run run(in);
  run.play();
  return 0;
}
