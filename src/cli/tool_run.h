// One run of dunmarrow-save: what the command line asked for, where it
// writes, and what every command needs (the table, the slot and the hero
// its operands name, the save held as the editor holds it).
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "cli/arguments.h"
#include "cli/save_tool.h"
#include "core/savefile/chosen_save.h"
#include "core/text/text_table.h"

namespace dm {

using Json = nlohmann::ordered_json;

class ToolRun {
 public:
  ToolRun(const Invocation& invocation, const SaveToolEnvironment& environment, std::ostream& out)
      : invocation_(invocation), environment_(environment), out_(out) {}

  const Invocation& invocation() const { return invocation_; }
  const std::string& operand(std::size_t k) const { return invocation_.operands[k]; }
  bool json() const { return invocation_.json; }
  std::ostream& out() { return out_; }
  FileSystem& files() const { return environment_.files; }

  // The table of the language asked for, from the language.dat the lookup
  // finds; loaded once.
  const TextTable& table();

  // A slot number 1 to 8, or a file name as the table names a slot.
  int slotOf(const std::string& argument);
  // The path of the slot's file in the folder of the saves.
  std::string slotPath(int slot);
  // A hero number 1 to 13, or a name of the table in any case.
  int heroOf(const std::string& argument);
  // The slot's save, held as the editor holds it.
  std::unique_ptr<ChosenSave> take(int slot, LockKind lock);

  // {"slot": .., "file": ..}, the start of every document about one save.
  Json slotJson(int slot);
  // A whole JSON document, indented, with its line end.
  void print(const Json& document);

 private:
  const Invocation& invocation_;
  const SaveToolEnvironment& environment_;
  std::ostream& out_;
  std::optional<TextTable> table_;
};

// JSON text; bytes that are no UTF-8 (in a path, say) come out as U+FFFD
// instead of ending the program.
std::string jsonText(const Json& json, int indent = -1);

// A number as the editor's prompts take it: decimal, or "$" and hex digits,
// within [min, max]; what names it in the usage error.
std::int64_t numberArgument(const std::string& text, const std::string& what, std::int64_t min,
                            std::int64_t max);

}  // namespace dm
