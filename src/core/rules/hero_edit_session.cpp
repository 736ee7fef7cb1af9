#include "core/rules/hero_edit_session.h"

#include <stdexcept>
#include <string>

namespace dm {

HeroEditSession::HeroEditSession(const TextTable& table, int hero, const HeroRecord& read,
                                 const EditCarry& carry)
    : table_(table), hero_(hero), read_(read), edited_(read) {
  read_.talent = edited_.talent = carry.talent;
  level_.nextLevelAt = carry.nextLevelAt;
  deriveLevel();
}

std::int64_t HeroEditSession::valueIn(const HeroRecord& record, const HeroField& field) const {
  return field.member ? memberValue(record, *field.member) : level_.nextLevelAt;
}

std::int64_t HeroEditSession::readValue(const HeroField& field) const {
  return valueIn(read_, field);
}

std::int64_t HeroEditSession::editedValue(const HeroField& field) const {
  return valueIn(edited_, field);
}

void HeroEditSession::set(const HeroField& field, std::int64_t value) {
  if (!field.settable() || value < field.min || value > field.max) {
    throw std::out_of_range(std::string(field.name) + " cannot take " + std::to_string(value));
  }
  setField(edited_, field, value);
  deriveLevel();
}

void HeroEditSession::restore() {
  edited_ = read_;
  deriveLevel();
}

void HeroEditSession::grantTalent() {
  read_.talent = edited_.talent = kTalentGranted;
  deriveLevel();
}

// The editor runs the rule on every screen it draws; the rule gives the same
// again for the same values, so running it after each step is the same.
void HeroEditSession::deriveLevel() {
  LevelOutcome before = level_;
  before.level = edited_.level;
  level_ = applyLevelRule(table_, hero_, read_, edited_.experience, before);
  edited_.level = level_.level;
  edited_.skillPoints = level_.skillPoints;
}

}  // namespace dm
