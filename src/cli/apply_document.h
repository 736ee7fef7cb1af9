// The document apply takes: an export of heroes (heroes --json, show --json)
// edited in any tool, read and checked whole before the save is searched or
// written. What it holds for apply: the values of each hero it names, and a
// new balance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/hero_report.h"

namespace dm {

// An export of thirteen heroes takes a few kilobytes.
inline constexpr std::size_t kMostDocumentBytes = std::size_t{16} << 20;

struct HeroValues {
  int hero = 0;
  std::vector<FieldValue> values;        // in the field table's order
  std::optional<std::int64_t> position;  // of its key, as the export found it
  // What the level rule derives, as the document gives it: it must be what
  // the export told or what the values give.
  std::vector<FieldValue> derived;
  // What the document says the save holds at the talent's places: told,
  // never set; grant_talent grants it.
  std::optional<std::vector<std::int64_t>> talent;
  bool grantTalent = false;
};

struct ApplyDocument {
  std::vector<HeroValues> heroes;  // in menu order, each hero once
  std::optional<std::int32_t> balance;
};

// The document of bytes; name (a path, or "-" for standard input) names it
// in the RefusedInput that refuses it.
ApplyDocument readApplyDocument(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace dm
