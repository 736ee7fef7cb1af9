// The searches and the hero block codec on any save, any table and any state
// of a run: the lead hero scan, the hero search, both money searches, the
// hero block's read and write and the balance write give what the rules give
// when they are followed one position and one byte at a time (the reference
// of tests/support), down to every position the progress line shows; and no
// write changes a byte it should not, nor the length of the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/savefile/held_save.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/hero_locator.h"
#include "core/savefile/money_locator.h"
#include "fuzz_support.h"
#include "support/reference_searches.h"

namespace dm::fuzz {
namespace {

using test::putReferenceByte;
using test::putReferenceLow;
using test::RuleState;
using test::storedBalance;

const std::string kSave = "save0.sav";

// ---- One run ---------------------------------------------------------------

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
      DM_FUZZ_CHECK(test::sameState(s_, m_, t_));
      DM_FUZZ_CHECK(shown_.shown == byRule_);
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
    for (std::size_t k = 0; k < kHeroes; ++k) table_.heroIds[k] = text(12);
    table_.heroMarker = text(in.ConsumeBool() ? 80 : 3);
    table_.moneyMarker = text(in.ConsumeBool() ? 80 : 4);

    const int blockChoice = in.ConsumeIntegralInRange<int>(0, 76);

    const bool underWay = in.ConsumeBool();
    std::array<std::uint32_t, 16> start{};
    for (auto& value : start) value = underWay ? in.ConsumeIntegral<std::uint32_t>() : 0;
    t_.anchor =
        static_cast<std::int16_t>(underWay ? in.ConsumeIntegralInRange<int>(1, kHeroes) : 1);
    t_.stored = in.ConsumeIntegral<std::int32_t>();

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
      for (std::size_t k = 1; k <= 14; ++k) t_.positions[k] = position(start[k]);
      t_.lastTried = position(start[15]);
    }
    t_.moneyKnown = t_.positions[14] > 0 ? 1 : 0;
    s_ = test::searchStateOf(t_);
    m_ = test::moneyStateOf(t_);
  }

  // Puts a hero's key, the money marker with its offset byte, or a balance
  // into the save.
  void plantAt(int what, std::int64_t pos, std::uint32_t value) {
    std::string bytes;
    if (what < kHeroes) {
      bytes = test::referenceKey(table_, what + 1);
    } else if (what == kHeroes) {
      putReferenceByte(model_, pos - 8, static_cast<std::uint8_t>(value));
      bytes = table_.moneyMarker;
    } else {
      putReferenceLow(model_, pos, static_cast<std::int32_t>(value), 4);
    }
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      putReferenceByte(model_, pos + static_cast<std::int64_t>(k),
                       static_cast<std::uint8_t>(bytes[k]));
    }
  }

  void apply(const Op& op) {
    switch (op.code) {
      case 0:
        findLeadHero(files_, kSave, table_, s_, shown_, block_);
        test::referenceLeadScan(table_, model_, t_, byRule_);
        break;
      case 1: {
        const int hero = 1 + static_cast<int>(op.x % kHeroes);
        findHero(files_, kSave, table_, s_, hero, shown_, block_);
        test::referenceFindHero(table_, model_, t_, hero, byRule_);
        break;
      }
      case 2:
        findMoneyMarker(files_, kSave, table_, s_, m_, shown_, block_);
        test::referenceFindMoneyMarker(table_, model_, t_, byRule_);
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
        held ? storedBalance(model_, op.y % model_.size()) : static_cast<std::int32_t>(op.y);
    m_.typedBalance = t_.typed = money;
    // A start of its own now and then, not only where the marker scan ended.
    if ((op.x & 2) != 0) {
      t_.lastTried = static_cast<std::int32_t>(9990 + (op.x >> 2) % (model_.size() + 100));
      s_.lastPositionTried = t_.lastTried;
    }
    const BalanceSearch result = findBalance(files_, kSave, s_, m_, shown_, block_);
    DM_FUZZ_CHECK(result == test::referenceFindBalance(model_, t_, byRule_));
  }

  // Read, write with nothing changed, write with edits, read again.
  void heroBlock(const Op& op) {
    const int hero = 1 + static_cast<int>(op.x % kHeroes);
    const std::int32_t found = t_.positions[static_cast<std::size_t>(hero)];
    const std::int64_t base = found > 0 ? found + std::ssize(test::referenceKey(table_, hero)) + 6
                                        : (op.x >> 4) % (model_.size() + 200);
    // Key 9 of the editor used earlier in the run, or not.
    const std::int32_t talent = (op.x & 8) != 0 ? kTalentGranted : 0;

    // The talent is never read: it is what the run granted.
    HeroRecord read = readHero(files_, kSave, base);
    read.talent = talent;
    DM_FUZZ_CHECK(read == test::referenceReadHero(model_, base, talent));

    // Unchanged: nothing changes but the talent's two places, once granted.
    HeldSave save(files_, kSave);
    const ChangeList unchanged = writeHero(save, base, read);
    const Bytes after = readFile(path_);
    DM_FUZZ_CHECK(after.size() == model_.size());
    for (std::size_t k = 0; k < after.size(); ++k) {
      const std::int64_t offset = static_cast<std::int64_t>(k) - base;
      const bool talentByte = offset == 43 || offset == 44 || offset == 143 || offset == 144;
      DM_FUZZ_CHECK(after[k] == model_[k] || (talentByte && talent != 0));
    }
    for (const ByteChange& change : unchanged) DM_FUZZ_CHECK(change.field == "talent");
    test::referenceWriteHero(model_, base, read);
    DM_FUZZ_CHECK(after == model_);

    if (op.y == 0) return;
    std::minstd_rand edits(op.y);
    HeroRecord r = read;
    for (const test::ReferencePlace& place : test::kReferencePlaces) {
      if (edits() % 2 == 0) r.*place.field = static_cast<std::int16_t>(edits());
    }
    if (edits() % 2 == 0) r.experience = static_cast<std::int32_t>(edits() * 2);
    if (edits() % 2 == 0) r.talent = static_cast<std::int32_t>(edits());
    const Bytes before = model_;
    const ChangeList changes = writeHero(save, base, r);
    test::referenceWriteHero(model_, base, r);
    DM_FUZZ_CHECK(readFile(path_) == model_);
    // The change list is exactly what differs.
    std::size_t differing = 0;
    for (std::size_t k = 0; k < model_.size(); ++k) differing += model_[k] != before[k] ? 1 : 0;
    DM_FUZZ_CHECK(changedByteCount(changes) == differing);

    HeroRecord again = readHero(files_, kSave, base);
    again.talent = talent;
    DM_FUZZ_CHECK(again == test::referenceReadHero(model_, base, talent));
  }

  // Once the field is known, a new balance goes into its four bytes and
  // nowhere else.
  void newBalance(const Op& op) {
    if (!m_.field.found()) return;
    const auto balance = static_cast<std::int32_t>(op.y);
    HeldSave save(files_, kSave);
    writeBalance(save, m_.field.position(), balance);
    putReferenceLow(model_, t_.positions[14], balance, 4);
    DM_FUZZ_CHECK(readFile(path_) == model_);
  }

  ScratchFileSystem files_;
  const std::string path_ = scratchDir().file(kSave);
  TextTable table_;
  std::size_t block_ = kSearchBlock;
  std::vector<Op> ops_;
  Bytes model_;
  SearchState s_;  // the library's
  MoneyState m_;
  RuleState t_;  // the rules'
  test::ShownPositions shown_;
  std::vector<std::int64_t> byRule_;
};

}  // namespace
}  // namespace dm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  dm::fuzz::Run run(in);
  run.play();
  return 0;
}
