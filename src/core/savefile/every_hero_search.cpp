#include "core/savefile/every_hero_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "core/savefile/hero_locator.h"
#include "core/savefile/search_progress.h"

namespace dm {
namespace {

// The first occurrences of one search key from a position on: every
// occurrence at or after from_ up to the last one noted is noted.
class KeyNotes {
 public:
  // Whether the notes tell the first occurrence at or after start.
  bool answer(std::int64_t start) const {
    return start >= from_ && (complete_ || (!at_.empty() && at_.back() >= start));
  }
  // Whether they tell it for start and for every later start.
  bool answerFrom(std::int64_t start) const { return start >= from_ && complete_; }
  // The first occurrence at or after start, which answer(start) vouches for.
  std::optional<std::int64_t> firstFrom(std::int64_t start) const {
    const auto next = std::lower_bound(at_.begin(), at_.end(), start);
    if (next == at_.end()) return std::nullopt;
    return *next;
  }

  // A pass going down: each occurrence lies below those before it. Every
  // one up to `reach` above the lowest is kept, and the first one above
  // that.
  void noteBelow(std::int64_t position, std::int64_t reach) {
    at_.push_front(position);
    while (at_.size() >= 2 && at_[at_.size() - 2] > position + reach) {
      at_.pop_back();
      complete_ = false;
    }
  }
  // It ended, having seen every occurrence from `from` on.
  void sawFrom(std::int64_t from) { from_ = from; }

  // A pass going up from start: each occurrence lies above those before it,
  // until the notes are full.
  void restartAt(std::int64_t start) {
    from_ = start;
    at_.clear();
    complete_ = true;
  }
  void noteAbove(std::int64_t position) { at_.push_back(position); }
  // Whether a pass going up has noted one more than `reach` above its start.
  bool full(std::int64_t reach) const { return !at_.empty() && at_.back() > from_ + reach; }
  // It ended without noting every occurrence past the last note.
  void leftSomeOut() { complete_ = false; }

 private:
  std::int64_t from_ = 0;
  std::deque<std::int64_t> at_;  // ascending
  bool complete_ = true;         // no occurrence from from_ on is left out
};

// The heroes' keys, each told by its identifier (the marker follows every
// one); heroes that share a key share its notes.
struct HeroKeys {
  std::vector<std::string> ids;
  std::array<std::size_t, kHeroes> keyOf{};  // hero k's at k - 1
  std::int64_t longestId = 0;
};

// The keys of heroes 1 to count, and always the lead hero's.
HeroKeys heroKeysOf(const TextTable& table, int count) {
  HeroKeys keys;
  for (int hero = 1; hero <= std::max(count, 1); ++hero) {
    const std::string& id = table.heroIds[static_cast<std::size_t>(hero - 1)];
    const auto known = std::find(keys.ids.begin(), keys.ids.end(), id);
    keys.keyOf[static_cast<std::size_t>(hero - 1)] =
        static_cast<std::size_t>(known - keys.ids.begin());
    if (known == keys.ids.end()) keys.ids.push_back(id);
    keys.longestId = std::max(keys.longestId, static_cast<std::int64_t>(id.size()));
  }
  return keys;
}

// What a candidate for a marker that ends a key must show: the marker's
// bytes, and when every identifier has a last byte, one of those in front
// of it, which keeps a marker common in the save (or the save's filler
// itself) from making every position a candidate.
struct MarkerFilter {
  ByteFilter filter;
  bool whole = false;     // the filter tests every byte of the marker
  std::size_t shift = 0;  // a candidate's offset + shift is the marker's
};

MarkerFilter markerFilterOf(ByteView marker, const HeroKeys& keys) {
  std::vector<std::uint8_t> lastBytes;
  bool everyIdHasOne = true;
  for (const std::string& id : keys.ids) {
    if (id.empty()) {
      everyIdHasOne = false;
      continue;
    }
    const auto last = static_cast<std::uint8_t>(id.back());
    if (std::find(lastBytes.begin(), lastBytes.end(), last) == lastBytes.end()) {
      lastBytes.push_back(last);
    }
  }
  MarkerFilter markers;
  markers.shift = everyIdHasOne && lastBytes.size() <= ByteFilter::kMostInSet ? 1 : 0;
  markers.filter = needleFilter(marker, markers.shift, markers.whole);
  if (markers.shift == 1) markers.filter.set = lastBytes;
  return markers;
}

// Bytes of the save as one read delivered them, from position first on.
struct Piece {
  ByteView bytes;
  std::int64_t first = 0;

  ByteView view() const { return bytes; }
  std::int64_t positionOf(std::size_t offset) const {
    return first + static_cast<std::int64_t>(offset);
  }
  // Whether text stands at position at, which lies inside the piece.
  bool holdsAt(std::int64_t at, const std::string& text) const {
    return std::memcmp(bytes.data() + (at - first), text.data(), text.size()) == 0;
  }
};

class EveryHeroSearch {
 public:
  EveryHeroSearch(SearchedSave& save, const TextTable& table, const EveryHeroSearchSizes& sizes)
      : save_(save),
        table_(table),
        step_(std::max<std::int64_t>(static_cast<std::int64_t>(sizes.block), 1)),
        noteReach_(static_cast<std::int64_t>(sizes.noteReach)),
        count_(listedHeroCount(table)),
        keys_(heroKeysOf(table, count_)),
        notes_(keys_.ids.size()),
        marker_(bytesOf(table.heroMarker)),
        markers_(markerFilterOf(marker_, keys_)) {}

  SearchState run() {
    leadScan();
    for (int hero = 1; hero <= count_; ++hero) {
      if (!search_.hero(hero).searched()) forwardSearch(hero);
    }
    return search_;
  }

 private:
  // The lead hero scan, by the pass down that notes the keys for the
  // forward searches.
  void leadScan() {
    const std::string leadKey = heroSearchKey(table_, 1);
    std::optional<std::int64_t> lead;
    if (std::ssize(leadKey) < kLeadScanMargin) {
      lead = scanDown(true);
    } else {
      // The scan tries the one position at the margin, where only a key of
      // exactly the margin's length fits.
      lead = leadKeyAtMargin(leadKey);
      lowest_ = lead.value_or(0);
      scanDown(false);
    }
    if (lead) search_.hero(1) = HeroPosition::foundAt(*lead);
  }

  std::optional<std::int64_t> leadKeyAtMargin(const std::string& leadKey) {
    const std::int64_t at = save_.size - kLeadScanMargin;
    if (at < 0 || std::ssize(leadKey) != kLeadScanMargin) return std::nullopt;
    const std::vector<std::uint8_t> bytes = readPadded(*save_.file, at, leadKey.size());
    const Piece piece{bytes, at};
    if (!piece.holdsAt(at, leadKey)) return std::nullopt;
    return at;
  }

  // Goes down from the end of the save through every marker at or above
  // lowest_, noting the keys in front of each. With findLead, the first key
  // of the lead hero that the lead hero scan would take raises lowest_ to
  // its position, since the forward searches start above it; it is returned.
  std::optional<std::int64_t> scanDown(bool findLead) {
    reader_ = save_.file->scanReader(save_.size, ScanDirection::kBackward);
    std::optional<std::int64_t> lead;
    // The party usually lies near the end: the reads start at a sixteenth
    // of a block and grow.
    std::int64_t span = std::max<std::int64_t>(step_ / 16, 1);
    for (std::int64_t top = save_.size - std::ssize(marker_); top >= lowest_;
         span = std::min(step_, 2 * span)) {
      const std::int64_t bottom = std::max(lowest_, top - span + 1);
      readMarkers(bottom, top);
      markersDown(bottom, findLead, lead);
      top = bottom - 1;
    }
    for (std::size_t key = 0; key < notes_.size(); ++key) {
      notes_[key].sawFrom(lowest_ - std::ssize(keys_.ids[key]));
    }
    return lead;
  }

  // Every marker in the piece from the top down to bottom (or lowest_, which
  // the lead hero's key may raise on the way), with the keys it ends.
  void markersDown(std::int64_t bottom, bool findLead, std::optional<std::int64_t>& lead) {
    const ByteView bytes = piece_.view();
    const std::size_t shift = markers_.shift;
    const std::size_t need = marker_.size() + shift;
    if (bytes.size() < need) return;
    const auto check = [&](std::size_t candidate) {
      const std::size_t at = candidate + shift;
      const std::int64_t markerAt = piece_.positionOf(at);
      if (markerAt < std::max(bottom, lowest_)) return true;
      if (!markers_.whole && std::memcmp(bytes.data() + at, marker_.data(), marker_.size()) != 0) {
        return false;
      }
      for (std::size_t key = 0; key < notes_.size(); ++key) {
        const auto keyAt = keyBefore(key, markerAt);
        if (keyAt) notes_[key].noteBelow(*keyAt, noteReach_);
      }
      if (findLead && !lead) {
        lead = leadKeyBefore(markerAt);
        if (lead) lowest_ = *lead;
      }
      return false;
    };
    lastPassing(bytes, markers_.filter, bytes.size() - need + 1, CandidateCheck(check));
  }

  // The lead hero's key, as the scan takes it: starting at the margin
  // before the end of the save or below.
  std::optional<std::int64_t> leadKeyBefore(std::int64_t markerAt) const {
    const auto keyAt = keyBefore(keys_.keyOf[0], markerAt);
    if (!keyAt || *keyAt > save_.size - kLeadScanMargin) return std::nullopt;
    return keyAt;
  }

  // Where the key (by its identifier) that ends with the marker at markerAt
  // starts, when it does.
  std::optional<std::int64_t> keyBefore(std::size_t key, std::int64_t markerAt) const {
    const std::string& id = keys_.ids[key];
    const std::int64_t keyAt = markerAt - std::ssize(id);
    if (keyAt < 0 || !piece_.holdsAt(keyAt, id)) return std::nullopt;
    return keyAt;
  }

  // Reads the markers that start at first to last, and the identifiers in
  // front of them.
  void readMarkers(std::int64_t first, std::int64_t last) {
    piece_.first = std::max<std::int64_t>(0, first - keys_.longestId);
    const std::int64_t end = last + std::ssize(marker_);
    piece_.bytes = reader_->bytes(piece_.first, static_cast<std::size_t>(end - piece_.first));
  }

  // findHero, on the notes.
  void forwardSearch(int hero) {
    const std::int64_t start = search_.anchor().origin() + 1;
    search_.hero(hero) = HeroPosition::notFound();
    const KeyNotes& notes = notes_[keys_.keyOf[static_cast<std::size_t>(hero - 1)]];
    if (!notes.answer(start)) scanUp(start, hero);
    const std::optional<std::int64_t> match = notes.firstFrom(start);
    if (match) recordHeroFound(search_, hero, *match);
  }

  // The second pass, when the anchor has moved past all the notes of a key:
  // up from start, noting anew the first occurrences of every key that the
  // heroes from `hero` on may still ask for, until each has its fill.
  void scanUp(std::int64_t start, int hero) {
    reader_ = save_.file->scanReader(save_.size, ScanDirection::kForward);
    std::vector<std::size_t> wanted;
    for (int later = hero; later <= count_; ++later) {
      const std::size_t key = keys_.keyOf[static_cast<std::size_t>(later - 1)];
      if (notes_[key].answerFrom(start) ||
          std::find(wanted.begin(), wanted.end(), key) != wanted.end()) {
        continue;
      }
      notes_[key].restartAt(start);
      wanted.push_back(key);
    }
    std::size_t unfilled = wanted.size();
    const std::int64_t top = save_.size - std::ssize(marker_);
    for (std::int64_t bottom = start; bottom <= top && unfilled > 0;) {
      const std::int64_t last = std::min(top, bottom + step_ - 1);
      readMarkers(bottom, last);
      std::size_t from = static_cast<std::size_t>(bottom - piece_.first);
      for (; unfilled > 0;) {
        const std::size_t at = findFirst(piece_.view().subspan(from), marker_);
        if (at == kNoMatch) break;
        unfilled -= noteAbove(wanted, start, piece_.positionOf(from + at));
        from += at + 1;
      }
      bottom = last + 1;
    }
    // Only a pass that went to the end saw every occurrence of a key whose
    // notes are not full.
    for (const std::size_t key : wanted) {
      if (unfilled == 0 || notes_[key].full(noteReach_)) notes_[key].leftSomeOut();
    }
  }

  // Notes the wanted keys that end with the marker at markerAt; returns how
  // many were filled by it.
  std::size_t noteAbove(const std::vector<std::size_t>& wanted, std::int64_t start,
                        std::int64_t markerAt) {
    std::size_t filled = 0;
    for (const std::size_t key : wanted) {
      KeyNotes& notes = notes_[key];
      if (notes.full(noteReach_)) continue;
      const auto keyAt = keyBefore(key, markerAt);
      if (!keyAt || *keyAt < start) continue;
      notes.noteAbove(*keyAt);
      if (notes.full(noteReach_)) ++filled;
    }
    return filled;
  }

  SearchedSave& save_;
  const TextTable& table_;
  std::int64_t step_;
  std::int64_t noteReach_;
  int count_;
  HeroKeys keys_;
  std::vector<KeyNotes> notes_;  // by key
  ByteView marker_;
  MarkerFilter markers_;
  std::int64_t lowest_ = 0;  // the lowest marker the pass down looks at
  std::unique_ptr<ScanReader> reader_;
  Piece piece_;
  SearchState search_;
};

// The editor's own searches one after the other, for a marker too short to
// scan for.
SearchState oneAfterTheOther(FileSystem& files, const std::string& savePath, const TextTable& table,
                             std::size_t block) {
  SearchState search;
  NoProgress quiet;
  findLeadHero(files, savePath, table, search, quiet, block);
  for (int hero = 1; hero <= listedHeroCount(table); ++hero) {
    if (!search.hero(hero).searched()) findHero(files, savePath, table, search, hero, quiet, block);
  }
  return search;
}

}  // namespace

SearchState findEveryHero(FileSystem& files, const std::string& savePath, const TextTable& table,
                          const EveryHeroSearchSizes& sizes) {
  if (table.heroMarker.size() < 2) return oneAfterTheOther(files, savePath, table, sizes.block);
  SearchedSave save = openForSearch(files, savePath);
  const SearchState search = EveryHeroSearch(save, table, sizes).run();
  save.file->close();
  return search;
}

}  // namespace dm
