// findEveryHero on any save and any table, whatever it reads at a time and
// however few first occurrences it keeps, finds every listed hero where the
// lead hero scan and the forward searches in menu order find them when they
// are followed one position and one byte at a time (the reference of
// tests/support), and leaves the same anchor hero.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/savefile/every_hero_search.h"
#include "core/savefile/hero_locator.h"
#include "fuzz_support.h"
#include "support/reference_searches.h"

namespace dm::fuzz {
namespace {

const std::string kSave = "save0.sav";

class Round {
 public:
  explicit Round(FuzzedDataProvider& in) : in_(in) {
    // Few distinct bytes make keys occur often, overlap and nearly match.
    alphabet_.resize(in.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (auto& byte : alphabet_) byte = in.ConsumeIntegral<std::uint8_t>();
    table_.heroMarker = text(6);
    for (auto& id : table_.heroIds) id = text(12);
    // A lead hero key around the lead scan's margin.
    if (in.ConsumeBool()) table_.heroIds[0] = text(32);
    table_.heroCount = in.ConsumeIntegralInRange<std::int16_t>(-2, 16);
    sizes_.block = in.ConsumeIntegralInRange<std::size_t>(1, 80);
    if (in.ConsumeBool()) sizes_.block = kSearchBlock;
    sizes_.noteReach = in.ConsumeIntegralInRange<std::size_t>(0, 3000);
    if (in.ConsumeBool()) sizes_.noteReach = EveryHeroSearchSizes{}.noteReach;

    struct Plant {
      int hero;
      int where;
      std::int16_t at;
    };
    std::vector<Plant> plants(in.ConsumeIntegralInRange<std::size_t>(0, 16));
    for (Plant& plant : plants) {
      plant.hero = in.ConsumeIntegralInRange<int>(1, kHeroes);
      plant.where = in.ConsumeIntegralInRange<int>(0, 3);
      plant.at = in.ConsumeIntegral<std::int16_t>();
    }
    // Room for the anchor's reach between keys.
    const std::size_t padding =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(0, 6000) : 0;
    const std::uint8_t padByte = pick(in.ConsumeIntegral<std::uint8_t>());
    for (std::uint8_t b : in.ConsumeRemainingBytes<std::uint8_t>()) save_.push_back(pick(b));
    save_.insert(save_.end(), padding, padByte);
    for (const Plant& plant : plants) put(plant.hero, placeOf(plant.where, plant.at));
  }

  void check() {
    writeFile(scratchDir().file(kSave), save_);
    ScratchFileSystem files;
    const SearchState found = findEveryHero(files, kSave, table_, sizes_);
    const SearchState expected =
        test::searchStateOf(test::referenceHeroesInMenuOrder(table_, save_));
    DM_FUZZ_CHECK(found.heroes == expected.heroes);
    DM_FUZZ_CHECK(found.anchorHero == expected.anchorHero);
  }

 private:
  std::uint8_t pick(std::uint8_t b) const {
    return alphabet_.empty() ? b : alphabet_[b % alphabet_.size()];
  }
  std::string text(std::size_t maxLength) {
    std::string t = in_.ConsumeBytesAsString(in_.ConsumeIntegralInRange<std::size_t>(0, maxLength));
    for (char& c : t) c = static_cast<char>(pick(static_cast<std::uint8_t>(c)));
    return t;
  }

  // A distance from the key put before (the anchor's reach within it), a
  // place from the end of the save (its margin and the last bytes within
  // it), or one from its start.
  std::int64_t placeOf(int where, std::int16_t at) {
    const auto size = std::ssize(save_);
    if (where == 0) at_ += at;
    if (where == 1) {
      const std::int64_t reach = kAnchorReach - (at & 3);
      at_ += at < 0 ? -reach : reach;
    }
    if (where == 2) at_ = size - kLeadScanMargin + at % 40;
    if (where == 3) at_ = static_cast<std::uint16_t>(at) % (size + 1);
    return at_;
  }

  // The key's bytes that fall inside the save.
  void put(int hero, std::int64_t at) {
    const std::string key = heroSearchKey(table_, hero);
    for (std::size_t k = 0; k < key.size(); ++k) {
      test::putReferenceByte(save_, at + static_cast<std::int64_t>(k),
                             static_cast<std::uint8_t>(key[k]));
    }
  }

  FuzzedDataProvider& in_;
  std::vector<std::uint8_t> alphabet_;
  TextTable table_;
  EveryHeroSearchSizes sizes_;
  Bytes save_;
  std::int64_t at_ = 0;  // where the last key was put
};

}  // namespace
}  // namespace dm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  dm::fuzz::Round round(in);
  round.check();
  return 0;
}
