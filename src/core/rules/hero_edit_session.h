// Editing one hero: the values read, the values edited, and what the level
// rule derives from them after every step. The parameter editor's keys and
// the command line's edits are these operations, so that one edit changes
// the same values whichever made it.
#pragma once

#include <cstdint>

#include "core/rules/hero_fields.h"
#include "core/rules/hero_record.h"
#include "core/rules/level_rule.h"
#include "core/text/text_table.h"

namespace dm {

// What an edit leaves for the next hero edited in the same run: the talent,
// once granted, and the next level's experience, which an experience in no
// interval of the thresholds keeps from the hero before.
struct EditCarry {
  std::int32_t talent = 0;
  std::int32_t nextLevelAt = 0;
  bool operator==(const EditCarry&) const = default;
};

class HeroEditSession {
 public:
  // Hero 1 to 13 of the table with the values read from the save; the
  // talent, which the save never gives, comes from carry. The level rule has
  // run once when this returns, as on the editor's first screen.
  HeroEditSession(const TextTable& table, int hero, const HeroRecord& read,
                  const EditCarry& carry = {});

  int hero() const { return hero_; }
  const HeroRecord& read() const { return read_; }
  const HeroRecord& edited() const { return edited_; }
  std::int32_t nextLevelAt() const { return level_.nextLevelAt; }
  std::int16_t pointsGained() const { return level_.pointsGained; }
  EditCarry carry() const { return {read_.talent, level_.nextLevelAt}; }

  // A field's value as read or as edited; the next level's experience is
  // the rule's in both.
  std::int64_t readValue(const HeroField& field) const;
  std::int64_t editedValue(const HeroField& field) const;

  // Sets a field the player sets (its current value with it); throws
  // std::out_of_range for a value outside the field's range.
  void set(const HeroField& field, std::int64_t value);
  // Back to the values read (the editor's Space).
  void restore();
  // The editor's key 9: the talent is granted, for this hero and, through
  // carry(), every later one of the run.
  void grantTalent();

 private:
  void deriveLevel();
  std::int64_t valueIn(const HeroRecord& record, const HeroField& field) const;

  const TextTable& table_;
  int hero_;
  HeroRecord read_;
  HeroRecord edited_;
  LevelOutcome level_;
};

}  // namespace dm
