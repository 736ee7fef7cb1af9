#include "core/savefile/hero_locator.h"

#include <algorithm>

#include "core/savefile/hero_block.h"

namespace dm {
namespace {

// Tells progress the position to be tried next for each miss.
class NextPosition final : public SearchProgress {
 public:
  explicit NextPosition(SearchProgress& shown) : shown_(shown) {}
  void passed(std::int64_t first, std::int64_t last) override {
    shown_.passed(first - 1, last - 1);
  }
  void reached(std::int64_t position) override { shown_.reached(position - 1); }

 private:
  SearchProgress& shown_;
};

}  // namespace

std::string heroSearchKey(const TextTable& table, int hero) {
  return table.heroIds[static_cast<std::size_t>(hero - 1)] + table.heroMarker;
}

std::int64_t heroBlockBase(const TextTable& table, int hero, std::int64_t keyPosition) {
  return blockBaseBehindKey(keyPosition, heroSearchKey(table, hero).size());
}

std::optional<std::int64_t> findLeadHero(FileSystem& files, const std::string& savePath,
                                         const TextTable& table, SearchState& search,
                                         SearchProgress& progress, std::size_t block) {
  SearchedSave save = openForSearch(files, savePath);
  const std::string key = heroSearchKey(table, 1);
  const std::int64_t first = save.size - kLeadScanMargin;
  std::int64_t lastTried = first;
  std::optional<std::int64_t> match;
  // An empty file or one shorter than 30 bytes: no position is tried.
  if (first >= 0) {
    NextPosition next(progress);
    // From a key of 30 bytes on, the reads at the first position reach the
    // end of the file, which ends the scan there; only 30 bytes can fit.
    const std::int64_t last = std::ssize(key) >= kLeadScanMargin ? first : 0;
    if (std::ssize(key) > kLeadScanMargin) {
      next.passed(first, first);
    } else {
      match = searchBackward(*save.file, save.size, bytesOf(key), first, last, next, block);
    }
    if (match) search.hero(1) = HeroPosition::foundAt(*match);
    lastTried = match ? *match : last - 1;
  }
  search.lastPositionTried = lastTried;
  save.file->close();
  return match;
}

HeroPosition findHero(FileSystem& files, const std::string& savePath, const TextTable& table,
                      SearchState& search, int hero, SearchProgress& progress, std::size_t block) {
  const std::int64_t start = search.anchor().origin();
  const std::string key = heroSearchKey(table, hero);
  HeroPosition& entry = search.hero(hero);
  entry = HeroPosition::notFound();
  SearchedSave save = openForSearch(files, savePath);
  std::int64_t lastTried = start;
  if (save.size > 0) {
    // The last position tried is the one whose bytes reach the end of the file.
    const std::int64_t first = start + 1;
    const std::int64_t last = std::max(first, save.size - std::ssize(key));
    const auto match =
        searchForward(*save.file, save.size, bytesOf(key), first, last, progress, block);
    lastTried = match.value_or(last);
    if (match) {
      recordHeroFound(search, hero, *match);
      progress.reached(*match);
    }
  }
  search.lastPositionTried = lastTried;
  save.file->close();
  return entry;
}

void recordHeroFound(SearchState& search, int hero, std::int64_t position) {
  HeroPosition& entry = search.hero(hero);
  entry = HeroPosition::foundAt(position);
  // Measured from the anchor's position as it is now: when the hero is the
  // anchor itself, from where it was just found.
  if (entry.origin() - search.anchor().origin() < kAnchorReach) search.anchorHero = hero;
}

}  // namespace dm
