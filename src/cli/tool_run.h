// One run of dunmarrow-save: what the command line asked for, where it
// writes, and what every command needs (the table, the slot and the hero
// its operands name, the save held as the editor holds it).
#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "cli/arguments.h"
#include "cli/save_tool.h"
#include "core/files/held_signals.h"
#include "core/savefile/held_save.h"
#include "core/text/language_file.h"
#include "core/text/text_table.h"

namespace dm {

using Json = nlohmann::ordered_json;

class ToolRun {
 public:
  ToolRun(const Invocation& invocation, const SaveToolEnvironment& environment, std::ostream& out)
      : invocation_(invocation), environment_(environment), out_(out), folder_(invocation.folder) {}

  const Invocation& invocation() const { return invocation_; }
  const std::string& operand(std::size_t k) const { return invocation_.operands[k]; }
  bool json() const { return invocation_.json; }
  std::ostream& out() { return out_; }
  // What the commands read through: every file opened for reading only. The
  // save they write is held by take(), which writes through the real files.
  FileSystem& files() { return reading_; }

  // Both tables of the language.dat the lookup finds, and the one of the
  // language asked for; loaded once, after the folder of the saves is known.
  const LanguageFile& tables();
  const TextTable& table();

  // The folder of the saves: --dir's, or that of a SLOT given as a path.
  const std::string& folder() const { return folder_; }

  // A slot number 1 to 8, a file name as the table names a slot, or a path
  // to such a file (anything that names its folder), whose folder becomes the folder of
  // the saves; call it before anything needs the table.
  int slotOf(const std::string& argument);
  // The path of the slot's file in the folder of the saves.
  std::string slotPath(int slot);
  // A hero number 1 to 13, or a hero's name in any case, in any language.
  int heroOf(const std::string& argument);
  // The slot's save, held as the editor holds it: for writing (the exclusive
  // lock, which also clears what killed runs left; the backup kept unless
  // --no-backup says otherwise) or for reading only (a dry run only reads
  // too). With --wait, a save another run holds is waited for.
  std::unique_ptr<HeldSave> take(int slot, bool toWrite);

  // Writes the changes to the save, unless the run is a dry run, and
  // returns them. From the first write on, the ending signals are held off
  // (core/files/held_signals.h) until the run is over and its report
  // written, so that a signal never ends it between a write and the report
  // of it.
  ChangeList commit(HeldSave& save, ChangeList changes);
  // How long --wait waits for a save another run holds: none without it.
  std::chrono::milliseconds lockWait() const;
  // Whether a commit has written bytes of the save.
  bool wrote() const { return wrote_; }

  // {"slot": .., "file": ..}, the start of every document about one save.
  Json slotJson(int slot);
  // A whole JSON document, indented, with its line end.
  void print(const Json& document);

 private:
  const Invocation& invocation_;
  const SaveToolEnvironment& environment_;
  std::ostream& out_;
  ReadingFileSystem reading_{environment_.files};
  std::string folder_;
  std::optional<LanguageFile> tables_;
  std::optional<HeldSignals::DuringWrite> holding_;
  bool wrote_ = false;
};

// JSON text; bytes that are no UTF-8 (in a path, say) come out as U+FFFD
// instead of ending the program.
std::string jsonText(const Json& json, int indent = -1);

// A number as the command line takes it: decimal, "$" or "0x" and hex
// digits, within [min, max]; what names it in the usage error.
std::int64_t numberArgument(const std::string& text, const std::string& what, std::int64_t min,
                            std::int64_t max);

}  // namespace dm
