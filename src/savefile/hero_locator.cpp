#include "savefile/hero_locator.h"

#include <algorithm>
#include <optional>

#include "screens/progress_line.h"

namespace dm {
namespace {

// The lead hero scan starts this many bytes before the end of the save.
constexpr std::int64_t kLeadScanMargin = 30;

// A hero found closer than this behind the anchor becomes the anchor.
constexpr std::int64_t kAnchorReach = 1500;

}  // namespace

std::string searchKey(const Ls& lang, int hero) {
  return lang.id[static_cast<std::size_t>(hero - 1)] + lang.marker[0];
}

void leadHeroScan(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                  SearchState& s, std::size_t block) {
  OpenSave save = openSave(files, para);
  const std::string key = searchKey(lang, 1);
  ProgressLine progress(con, lang.name[0] + lang.searchforper);
  std::int64_t p = save.size - kLeadScanMargin;
  // An empty file or one shorter than 30 bytes: no position is tried.
  if (p >= 0) {
    // Each miss shows the position to be tried next.
    const auto showNext = [&](std::int64_t first, std::int64_t last) {
      progress.run(first - 1, last - 1);
    };
    // From a key of 30 bytes on, the reads at the first position reach the
    // end of the file, which ends the scan there; only 30 bytes can fit.
    const std::int64_t last = std::ssize(key) >= kLeadScanMargin ? p : 0;
    std::optional<std::int64_t> match;
    if (std::ssize(key) > kLeadScanMargin) {
      showNext(p, p);
    } else {
      match = searchBackward(*save.file, save.size, bytesOf(key), p, last, showNext, block);
    }
    if (match) s.recad[1] = static_cast<std::int32_t>(*match);
    p = match ? *match : last - 1;
  }
  s.sp = static_cast<std::int32_t>(p);
  save.file->close();
}

void findperson(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                SearchState& s, int b, std::size_t block) {
  const std::int32_t start = s.recad[static_cast<std::size_t>(s.a)];
  con.clearScreen();
  const std::string key = searchKey(lang, b);
  auto& entry = s.recad[static_cast<std::size_t>(b)];
  entry = -1;
  OpenSave save = openSave(files, para);
  con.setTextColour(1);
  std::int64_t p = start;
  if (save.size > 0) {
    ProgressLine progress(con, lang.name[static_cast<std::size_t>(b - 1)] + lang.searchforper);
    // The last position tried is the one whose bytes reach the end of the file.
    const std::int64_t first = start + std::int64_t{1};
    const std::int64_t last = std::max(first, save.size - std::ssize(key));
    const auto match = searchForward(
        *save.file, save.size, bytesOf(key), first, last,
        [&](std::int64_t from, std::int64_t to) { progress.run(from, to); }, block);
    p = match.value_or(last);
    if (match) {
      entry = static_cast<std::int32_t>(*match);
      if (entry - std::int64_t{s.recad[static_cast<std::size_t>(s.a)]} < kAnchorReach) {
        s.a = static_cast<std::int16_t>(b);
      }
      progress.show(*match);
    }
  }
  s.sp = static_cast<std::int32_t>(p);
  save.file->close();
}

}  // namespace dm
