#include "cli/save_tool_help.h"

#include <array>
#include <utility>

namespace dm {
namespace {

constexpr std::string_view kProgramHelp =
    R"(usage: dunmarrow-save [--dir DIR] [--lang en|ru] [--json] COMMAND ...

Reads and edits the saves of Dunmarrow with the rules of the editor
dunmarrow-ce: the same searches, the same bytes.

  slots                        the eight slots: number, key, file, title
  heroes SLOT                  every hero of the table, found or not, with its values
  show SLOT HERO               one hero's values, level, next level and points
  set SLOT HERO FIELD=VALUE... edit one hero and write it
  money SLOT                   the balance the money marker leads to
  money SLOT --set N           write a new balance there
  money SLOT --find V [--set N]
                               without a marker: find the field by its balance V
  diff FILE_A FILE_B           the bytes that differ, named by FILE_A's layout

SLOT is 1 to 8 or the slot's file name (save0.sav); HERO is 1 to 13 or a
hero's name. FIELD is one of life wisdom morale accuracy strength reaction
dexterity drive spell-resist shock-resist fire-resist magic-points experience,
or the editor's key for it (1 to 8, A to E).

  --dir DIR       the folder of the saves; language.dat is looked for there
                  first (default: the current folder)
  --lang en|ru    the table whose names, identifiers and markers count (en)
  --json          one JSON document on standard output
  --dry-run       show what set or money --set would change, write nothing
  --backup        copy the save to SAVE.bak before writing it
  --grant-talent  what the editor's key 9 does, with set
  --help          this text; COMMAND --help tells of one command
  --version       the version

Exit status: 0 done; 1 a file cannot be read or written; 2 a usage error
(unknown command, field or option, a value out of range, a hero or money
field the save does not hold). diff: 0 equal, 1 different, 2 trouble.
)";

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kCommandHelp = {{
    {"slots", R"(usage: dunmarrow-save [--dir DIR] [--json] slots

The eight save slots: number 1 to 8, the key that picks them in the editor
(A, Q, 1 to 6), the file the table names, whether it is there, and its title.
)"},
    {"heroes", R"(usage: dunmarrow-save [--dir DIR] [--lang en|ru] [--json] heroes SLOT

Every hero of the table, searched for in menu order as a fresh run of the
editor would, one after the other: whether it is found, where its key and its
block lie, and for a found hero its values, with the level, next level and
points the editor shows when it opens the hero.
)"},
    {"show", R"(usage: dunmarrow-save [--dir DIR] [--lang en|ru] [--json] show SLOT HERO

One hero's values as read, searched for as a fresh run of the editor that
chooses that hero first; the level, next level and points are those the
editor shows when it opens the hero.
)"},
    {"set",
     R"(usage: dunmarrow-save [OPTIONS] set SLOT HERO FIELD=VALUE... [--dry-run] [--backup] [--grant-talent]

Edits one hero as the editor does when it is opened in a fresh run and
written with Enter: a main attribute takes its current value along, and the
level and points follow the experience by the level rule. The one-byte
fields take 0 to 255, experience any 32-bit value; anything else is refused
and nothing is written. Only the places whose bytes change are written, in
one opening of the save, flushed before it is closed; the changes are listed.

  --dry-run       list the changes, write nothing
  --backup        first copy the save to SAVE.bak
  --grant-talent  what the editor's key 9 does
)"},
    {"money",
     R"(usage: dunmarrow-save [OPTIONS] money SLOT [--find V] [--set N] [--dry-run] [--backup]

The party's money: the field the money marker leads to, its position (as the
editor's account page shows it) and the balance. Without a marker, --find V
searches for the field by the balance V the party has now, as the editor
does. --set N writes N there.
)"},
    {"diff", R"(usage: dunmarrow-save [--dir DIR] [--lang en|ru] [--json] diff FILE_A FILE_B

The bytes in which the two files differ, each named by the hero and field or
as the balance where FILE_A's layout puts one there, else as unknown. Exit
status 0 when the files are equal, 1 when they differ, 2 for trouble.
)"},
}};

}  // namespace

std::string saveToolHelp(std::string_view command) {
  for (const auto& [name, text] : kCommandHelp) {
    if (name == command) return std::string(text);
  }
  return std::string(kProgramHelp);
}

}  // namespace dm
