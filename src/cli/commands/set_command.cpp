// set: one hero edited as the editor edits it, and written.
#include "cli/change_report.h"
#include "cli/commands/commands.h"
#include "cli/hero_report.h"
#include "cli/tool_run.h"
#include "core/savefile/hero_block.h"

namespace dm {
namespace {

// FIELD=VALUE, every one checked before anything is read or written.
std::vector<FieldValue> assignments(const ToolRun& run) {
  std::vector<FieldValue> out;
  const auto& operands = run.invocation().operands;
  for (std::size_t k = 2; k < operands.size(); ++k) {
    const std::string& text = operands[k];
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) throw UsageError(inQuotes(text) + " is no FIELD=VALUE");
    const HeroField* field = findHeroField(text.substr(0, equals));
    if (field == nullptr) throw UsageError("unknown field " + inQuotes(text.substr(0, equals)));
    addFieldValue(
        out, *field,
        numberArgument(text.substr(equals + 1), std::string(field->name), field->min, field->max));
  }
  return out;
}

}  // namespace

void checkSet(const Invocation& invocation) {
  // Two operands are enough only with --grant-talent, which is an edit by itself.
  if (invocation.operands.size() < 3 && !invocation.grantTalent) {
    throw UsageError("set takes a FIELD=VALUE, or --grant-talent, after SLOT and HERO");
  }
}

int setCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  const int hero = run.heroOf(run.operand(1));
  const std::vector<FieldValue> edits = assignments(run);
  const auto save = run.take(slot, true);
  SaveSearches searches(run.files(), save->path(), run.table());
  HeroReport report = searches.foundHero(hero);
  // The editor's keys, one after the other, on the hero as it opens.
  HeroEditSession& session = *report.session;
  for (const auto& [field, value] : edits) session.set(*field, value);
  if (run.invocation().grantTalent) session.grantTalent();
  const ChangeList changes =
      run.commit(*save, heroChanges(save->heldFile(), report.base, session.edited()));
  reportChanges(run, slot, *save, heroSubject(report), changes,
                {{"hero", hero}, {"name", report.name}});
  return 0;
}

}  // namespace dm
