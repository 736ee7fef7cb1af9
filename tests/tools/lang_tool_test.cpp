/*
 * Tests the tool that turns a TOML source into language.dat and back, and checks such a file. Most
 * tests call runLangTool inside the test process through lang(), on files in a scratch directory;
 * those about redirection, terminals and the process status start the real program. Broken inputs
 * are made by editing the shipped source or its bytes in one place, so that a finding can be tied
 * to that edit. The last group looks at the shipped texts themselves: the game data both languages
 * share, the room the texts have, and their alphabet.
 */
#include "lang/lang_tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/rules/table_check.h"
#include "core/text/cp866.h"
#include "core/text/text_table.h"
#include "core/text/utf8.h"
#include "lang/language_toml.h"
#include "support/fixtures.h"
#include "support/platform.h"

namespace dm {
namespace {

using test::Bytes;

// Binary mode keeps line ends and control bytes as they are, since offsets and whole files are
// compared. A file that cannot be opened gives an empty string, not an error.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const std::string& path, const std::string& text) {
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the tool reads it.
  std::ofstream(path, std::ios::binary) << text;
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the tool without a process of its own: the returned status is what the program would exit
// with, and the two streams are kept apart because build reports on err and check on out.
ToolRun lang(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = runLangTool(args, out, err);
  return {status, out.str(), err.str()};
}

// A fresh copy at each call, so a test may change its tables without touching those of another.
LanguageFile shipped() { return test::languageFileOf(test::readFile(DM_LANGUAGE_DAT)); }

// Builds tables through its TOML text and returns the file's bytes.
Bytes buildThroughToml(const LanguageFile& tables) {
  writeText("source.toml", languageToToml(tables));
  const ToolRun run = lang({"build", "source.toml", "-o", "out.dat"});
  // An EXPECT, as gtest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_EQ(run.status, 0) << run.err;
  return test::readFile("out.dat");
}

// text with the first `from` after the line `[section]` replaced.
std::string edited(std::string text, const std::string& section, const std::string& from,
                   const std::string& to) {
  // The header is looked for with its line breaks, so the same letters inside a text or comment do
  // not count. The offset is that of the break before the header, which lets `from` be the header
  // line itself, as in "\n[en]\n".
  const std::size_t start = text.find("\n[" + section + "]\n");
  // If the section is missing, start is npos and this search finds nothing either, so both cases
  // can be tested together below. The search does not stop at the end of the section: `from` has
  // to occur in it.
  const std::size_t at = text.find(from, start);
  if (start == std::string::npos || at == std::string::npos) {
    ADD_FAILURE() << "no " << from << " in [" << section << "]";
    return text;
  }
  return text.replace(at, from.size(), to);
}

// "LINE:COLUMN" of the first `at` in text from the line of offset `from` on,
// the column counted in characters.
std::string placeIn(const std::string& text, std::size_t from, const std::string& at) {
  // When `from` is itself a line break, rfind returns that same offset and the search begins on
  // the line after it. On the first line rfind gives npos, and adding 1 wraps it to 0.
  const std::size_t lineStart = text.rfind('\n', from) + 1;
  const std::size_t found = text.find(at, lineStart);
  if (found == std::string::npos) {
    ADD_FAILURE() << "no " << at;
    return {};
  }
  // The search for the line's start begins before the match. So when `at` is itself a line break,
  // the place is the end of the line it closes, not the start of the next. A match at offset 0 has
  // nothing before it and is handled apart.
  const std::size_t start = found == 0 ? 0 : text.rfind('\n', found - 1) + 1;
  const auto line = std::count(text.begin(), text.begin() + static_cast<long>(found), '\n') + 1;
  const std::string before = text.substr(start, found - start);
  // Characters are counted, not bytes: the three Cyrillic letters of "ред" take six bytes in UTF-8
  // but move the column by three.
  return std::to_string(line) + ":" + std::to_string(utf8Length(before) + 1);
}

TEST(LangTool, BuildPutsEveryFieldAtItsOffsetInBothTables) {
  // One field, a change to it, and the bytes expected from its offset on. The setters work on a
  // table, so each case can be applied to either language.
  struct Case {
    const char* field;
    std::function<void(TextTable&)> set;
    std::size_t offset;
    Bytes bytes;
  };
  // The offsets follow from the sizes. The hero count takes 2 bytes and 13 points 26, so names
  // start at 28; 13 names of 13 bytes lead to 197, and 13 identifiers to 366. The long texts take
  // 81 bytes each up to 2634, 8 slot names of 10 bytes lead to 2714, 13 thresholds of 4 to 2766,
  // and two groups of 17 texts of 26 to 3650. Three warnings end the table at 3893, half of 7786.
  // A text starts with its length byte.
  const Case cases[] = {
      {"hn", [](TextTable& t) { t.heroCount = 0x1234; }, 0, {0x34, 0x12}},
      {"spts[2]", [](TextTable& t) { t.pointsPerLevel[1] = -2; }, 4, {0xFE, 0xFF}},
      {"name[1]", [](TextTable& t) { t.heroNames[0] = "Zed"; }, 28, {3, 'Z', 'e', 'd', 0}},
      {"name[13]", [](TextTable& t) { t.heroNames[12] = "Q"; }, 28 + 12 * 13, {1, 'Q', 0}},
      {"id[1]",
       [](TextTable& t) { t.heroIds[0] = std::string("\0\xff", 2); },
       197,
       {2, 0x00, 0xFF, 0}},
      {"id[13]", [](TextTable& t) { t.heroIds[12] = "J"; }, 197 + 12 * 13, {1, 'J'}},
      {"copyright[2]", [](TextTable& t) { t.creditLines[1] = "C2"; }, 366 + 81, {2, 'C', '2'}},
      {"marker[2]", [](TextTable& t) { t.moneyMarker = "\x01$"; }, 528 + 81, {2, 0x01, '$'}},
      {"sorry[1]", [](TextTable& t) { t.noMoneyMarker = "S"; }, 690, {1, 'S'}},
      {"selsave[2]", [](TextTable& t) { t.saveMenuHelp = "P"; }, 852 + 81, {1, 'P'}},
      {"ver", [](TextTable& t) { t.versionLine = "V"; }, 1014, {1, 'V'}},
      {"bld", [](TextTable& t) { t.buildLine = "B"; }, 1095, {1, 'B'}},
      {"title", [](TextTable& t) { t.editorTitle = "\x86\xe3\xaa"; }, 1176, {3, 0x86, 0xE3, 0xAA}},
      {"esc", [](TextTable& t) { t.escHelp = "e"; }, 1257, {1, 'e'}},
      {"escwos", [](TextTable& t) { t.escWithoutSaving = "w"; }, 1338, {1, 'w'}},
      {"space", [](TextTable& t) { t.spaceRestores = "s"; }, 1419, {1, 's'}},
      {"enter", [](TextTable& t) { t.enterSaves = "n"; }, 1500, {1, 'n'}},
      {"searchforacc", [](TextTable& t) { t.moneySearchProgress = "a"; }, 1581, {1, 'a'}},
      {"searchforper", [](TextTable& t) { t.heroSearchProgress = "p"; }, 1662, {1, 'p'}},
      {"plssel", [](TextTable& t) { t.pressAKey = "l"; }, 1743, {1, 'l'}},
      {"who", [](TextTable& t) { t.heroMenuHeading = "o"; }, 1824, {1, 'o'}},
      {"what", [](TextTable& t) { t.editorHeading = "h"; }, 1905, {1, 'h'}},
      {"howmuch", [](TextTable& t) { t.currentBalancePrompt = "m"; }, 1986, {1, 'm'}},
      {"wrong", [](TextTable& t) { t.balanceNotFoundHint = "g"; }, 2067, {1, 'g'}},
      {"pressany", [](TextTable& t) { t.pressAnyKey = "y"; }, 2148, {1, 'y'}},
      {"balance", [](TextTable& t) { t.storedBalanceLabel = "b"; }, 2229, {1, 'b'}},
      {"nbalance", [](TextTable& t) { t.newBalancePrompt = "N"; }, 2310, {1, 'N'}},
      {"accn", [](TextTable& t) { t.moneyFieldLabel = "c"; }, 2391, {1, 'c'}},
      {"doyou", [](TextTable& t) { t.searchByValueQuestion = "d"; }, 2472, {1, 'd'}},
      {"addmoney", [](TextTable& t) { t.moneyEntry = "M"; }, 2553, {1, 'M'}},
      // The one name that slot 8 may have.
      {"saves[8]",
       [](TextTable& t) { t.slotFiles[7] = "save7.sav"; },
       2634 + 70,
       {9, 's', 'a', 'v', 'e', '7', '.'}},
      {"lcap[1]", [](TextTable& t) { t.levelThresholds[0] = -2; }, 2714, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"lcap[13]",
       [](TextTable& t) { t.levelThresholds[12] = 0x01020304; },
       2714 + 48,
       {4, 3, 2, 1}},
      {"param[1]", [](TextTable& t) { t.parameterLabels[0] = "L"; }, 2766, {1, 'L'}},
      {"param[17]", [](TextTable& t) { t.parameterLabels[16] = "P"; }, 2766 + 26 * 16, {1, 'P'}},
      {"nparam[1]", [](TextTable& t) { t.parameterPrompts[0] = "?"; }, 3208, {1, '?'}},
      {"nparam[17]", [](TextTable& t) { t.parameterPrompts[16] = "!"; }, 3208 + 26 * 16, {1, '!'}},
      {"warning[1]", [](TextTable& t) { t.warningLines[0] = "W"; }, 3650, {1, 'W'}},
      {"warning[3]", [](TextTable& t) { t.warningLines[2] = "3"; }, 3650 + 81 * 2, {1, '3'}},
  };
  test::ScratchDir dir;
  for (const Case& c : cases) {
    // The value is both the choice of language and the base of the offset: the Russian table comes
    // first, the English one directly behind it.
    for (const std::size_t table : {std::size_t{0}, kTextTableSize}) {
      LanguageFile tables{test::sampleTable(), test::sampleTable()};
      c.set(table == 0 ? tables.russian : tables.english);
      const Bytes bytes = buildThroughToml(tables);
      // Fatal, because the iterators made below would run past the end of a shorter file.
      ASSERT_EQ(bytes.size(), kLanguageFileSize);
      const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(table + c.offset);
      EXPECT_EQ(Bytes(at, at + static_cast<std::ptrdiff_t>(c.bytes.size())), c.bytes)
          << (table == 0 ? "ru." : "en.") << c.field;
    }
  }
}

// The text with runs of blanks cut to one: an edit that shifts the aligned
// comments of an array is no difference.
std::string withoutAlignment(std::string text) {
  // std::unique compares neighbours and keeps the first of a run, so "a    b" becomes "a b". It
  // only moves the kept characters forward and returns the new end; the erase removes what is left
  // behind it.
  text.erase(
      std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
      text.end());
  return text;
}

TEST(LangTool, DumpOfTheShippedFileIsItsSourceAndBuildsTheSameBytes) {
  test::ScratchDir dir;
  const ToolRun dump = lang({"dump", DM_LANGUAGE_DAT});
  ASSERT_EQ(dump.status, 0) << dump.err;
  // The source kept by hand and the dump must agree in text, comments included, so a change to one
  // of them needs the matching change in the other.
  EXPECT_EQ(withoutAlignment(dump.out), withoutAlignment(readText(DM_LANGUAGE_TOML)));

  writeText("dumped.toml", dump.out);
  ASSERT_EQ(lang({"build", "dumped.toml", "-o", "again.dat"}).status, 0);
  // This comparison is exact: blanks that the text comparison ignores have no effect on the built
  // bytes.
  EXPECT_EQ(test::readFile("again.dat"), test::readFile(DM_LANGUAGE_DAT));
}

// A file whose texts, identifiers and markers hold every byte value, and
// whose numbers sit at their limits; its unused bytes are 0. Its slot names
// stay those of the slots, which build requires.
Bytes oddFile() {
  LanguageFile tables = shipped();
  // Runs on across fields and both tables, so short texts take turns at the 256 byte values
  // instead of each starting again at 0.
  int next = 0;
  for (TextTable* table : {&tables.russian, &tables.english}) {
    // Out of the range the hero menu uses, but that is only a warning, so the build of this table
    // still succeeds.
    table->heroCount = -32768;
    table->pointsPerLevel[0] = 32767;
    // Written as a difference because 2147483648 does not fit an int. The smallest value goes
    // first and the largest last, which keeps the thresholds ascending; build refuses them
    // otherwise.
    table->levelThresholds[0] = -2147483647 - 1;
    table->levelThresholds[12] = 2147483647;
    for (const TableField<TextTable>& field : textTableLayout(*table)) {
      // Number fields have capacity 0 and hold no string pointers, so std::get below would throw
      // for them.
      if (field.capacity == 0 || field.key == "saves") continue;
      // The layout gives pointers into the table itself, so writing through them changes the table
      // that is encoded at the end.
      for (std::string* text : std::get<std::vector<std::string*>>(field.elements)) {
        text->clear();
        for (std::size_t k = 0; k < std::min<std::size_t>(field.capacity, 9); ++k) {
          text->push_back(static_cast<char>(next++ % 256));
        }
      }
    }
  }
  // At least 512 characters were placed in all, so each byte value occurs twice or more. If fields
  // are removed from the layout, this tells that the file no longer covers them.
  EXPECT_GE(next, 2 * 256);
  return encodeLanguageFile(tables);
}

TEST(LangTool, DumpThenBuildKeepsEveryByteOfAFileWithOddBytes) {
  test::ScratchDir dir;
  const Bytes odd = oddFile();
  test::writeFile("odd.dat", odd);
  const ToolRun dump = lang({"dump", "odd.dat"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  // The dump has two ways to write bytes that are no plain text, an escape and a hex table. Both
  // must turn up, or the round trip would leave one of them untested.
  EXPECT_NE(dump.out.find("\\u0000"), std::string::npos);
  EXPECT_NE(dump.out.find("{ hex = \""), std::string::npos);

  writeText("odd.toml", dump.out);
  const ToolRun build = lang({"build", "odd.toml", "-o", "again.dat"});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(test::readFile("again.dat"), odd);
}

TEST(LangTool, BuildRefusesABrokenSourceNamingTheField) {
  struct Case {
    const char* what;
    std::string section, from, to;
    std::string expected;
  };
  // Lengths are counted in bytes of the finished file, one per character in code page 866. Three
  // times the eight letters of "Меткость" with two blanks make 26, one over the capacity, though
  // the UTF-8 source needs 50 bytes for them. "Rowan Rowan R" has 13 characters where 12 fit.
  const Case cases[] = {
      {"label over its capacity", "ru", "\"Меткость\",", "\"Меткость Меткость Меткость\",",
       "ru.param[4]: length 26 is over the capacity 25"},
      {"name over its capacity", "en", "\"Rowan\",", "\"Rowan Rowan R\",",
       "en.name[1]: length 13 is over the capacity 12"},
      {"unknown field", "en", "hn = 13", "hn = 13\ntitel = \"x\"", "en.titel: unknown field"},
      {"missing field", "ru", "what = ", "# what = ", "ru.what: missing"},
      {"character without a cp866 byte", "en", "title = \"", "title = \"\u20ac",
       "en.title: code page 866 has no U+20AC"},
      {"identifier not ASCII", "en", "\"PC_ROWAN\"", "\"PC_РОВАН\"", "en.id[1]: not ASCII"},
      {"odd hex digits", "ru", "{ hex = \"00 43", "{ hex = \"0 43", "ru.marker[1]: hex needs"},
      {"number out of range", "ru", "5, # hero 1", "40000, # hero 1",
       "ru.spts[1]: 40000 is outside -32768 to 32767"},
      {"wrong type", "en", "hn = 13", "hn = \"13\"", "en.hn: not an integer"},
      {"too few entries", "en", "  4, # hero 13\n", "", "en.spts: 12 entries, it needs 13"},
      {"TOML syntax", "en", "hn = 13", "hn = = 13", "a value is expected"},
  };
  test::ScratchDir dir;
  const std::string source = readText(DM_LANGUAGE_TOML);
  for (const Case& c : cases) {
    writeText("source.toml", edited(source, c.section, c.from, c.to));
    const ToolRun run = lang({"build", "source.toml", "-o", "out.dat"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.err.find(": error: " + c.expected), std::string::npos) << c.what << "\n"
                                                                         << run.err;
    // No row builds successfully, so the file can exist only if a refused source was written after
    // all.
    EXPECT_FALSE(std::filesystem::exists("out.dat")) << c.what;
  }
}

// A misspelt name is one error, with the name it seems meant to be, and
// not also the missing name.
TEST(LangTool, BuildSuggestsTheNameAMisspeltOneWasMeantToBe) {
  struct Case {
    std::string section, from, to;
    std::string at, error;
  };
  // Each edit begins with a line break, so it hits a field's name at the start of a line and not
  // the same letters elsewhere. Changed capitals count as a near miss too, as HN shows.
  const Case cases[] = {
      {"en", "\ntitle = ", "\ntitel = ", "titel", "en.titel: unknown field; did you mean title?"},
      {"ru", "\nhn = ", "\nHN = ", "HN", "ru.HN: unknown field; did you mean hn?"},
      {"ru", "\nsearchforacc = ", "\nserchforacc = ", "serchforacc",
       "ru.serchforacc: unknown field; did you mean searchforacc?"},
      {"en", "\nnparam = ", "\nnpraam = ", "npraam",
       "en.npraam: unknown field; did you mean nparam?"},
      {"en", "\n[en]\n", "\n[eng]\n", "eng", "eng: unknown table; did you mean en?"},
      // Nothing near: no guess.
      {"en", "\nhn = 13\n", "\nhn = 13\ncolour = 1\n", "colour", "en.colour: unknown field"},
  };
  test::ScratchDir dir;
  const std::string shippedSource = readText(DM_LANGUAGE_TOML);
  for (const Case& c : cases) {
    const std::string source = edited(shippedSource, c.section, c.from, c.to);
    // Where the edit lies in the unedited source. The text before it is the same in both, so the
    // offset holds for the edited one as well.
    const std::size_t edit =
        shippedSource.find(c.from, shippedSource.find("\n[" + c.section + "]\n"));
    writeText("source.toml", source);
    const ToolRun run = lang({"build", "source.toml", "-o", "out.dat"});
    EXPECT_EQ(run.status, 1) << c.error;
    // The whole error output is compared, so a second message about the name now missing would
    // fail the test. Adding 1 steps over the line break with which each edit starts.
    EXPECT_EQ(run.err, "dunmarrow-lang: source.toml:" + placeIn(source, edit + 1, c.at) +
                           ": error: " + c.error + "\ndunmarrow-lang: out.dat not written\n");
  }
}

TEST(LangTool, BuildNamesThePlaceInTheSourceOfEachFinding) {
  test::ScratchDir dir;
  // Two edits in one table: hn = 14 is only a warning, and the threshold of 10000 cut to 1 is an
  // error. The status 1 comes from the second, and both must be reported in the same run.
  const std::string source = edited(edited(readText(DM_LANGUAGE_TOML), "en", "hn = 13", "hn = 14"),
                                    "en", "  10000, #", "  1, #");
  writeText("source.toml", source);
  const ToolRun run = lang({"build", "source.toml", "-o", "out.dat"});
  EXPECT_EQ(run.status, 1);
  // The 1 steps over the line break before the header, so the places are looked for from the
  // English table on and an equal number in the Russian one is not found.
  const std::size_t english = source.find("\n[en]\n") + 1;
  EXPECT_NE(run.err.find("dunmarrow-lang: source.toml:" + placeIn(source, english, "14") +
                         ": warning: en.hn: "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("dunmarrow-lang: source.toml:" + placeIn(source, english, "1, #") +
                         ": error: en.lcap[5]: "),
            std::string::npos)
      << run.err;
}

// A source that is no TOML is told in words of the texts, at the line and
// column (in characters) where it goes wrong.
TEST(LangTool, BuildSaysWhatIsWrongWithTheToml) {
  struct Case {
    std::string section, from, to;
    std::string at;  // where the error is, on the line of the edit or below it
    std::string message;
  };
  // In each row `at` marks where the tool must point, which may be below the edit: an array left
  // open is noticed only at the next field, "name = [". For hn = 013 the place is column 6, as "hn
  // = " has five characters; for the missing value it is column 6 too, the end of the line.
  const Case cases[] = {
      {"en", "for Dunmarrow\"", "for Dunmarrow", "\"Dunmarrow CE - save",
       "the text has no closing quote"},
      {"ru", "редактор", "ред\xcfактор", "\xcf",
       "the byte \\xcf is not UTF-8: the source must be saved in UTF-8"},
      {"ru", "\n[en]\n", "\n", "hn = 13",
       "hn is set twice in [ru]: is the header [en] missing above it?"},
      {"ru", "\n[en]\n", "\n[ru]\n", "[ru]", "the table [ru] is given twice"},
      {"en", "\n[en]\n", "\n[en\n", "[en", "the table header has no closing \"]\""},
      {"en", "title = \"Dunmarrow CE", "title = \"C:\\Dunmarrow CE", "\\D",
       "\\D is no escape: write a backslash as \\\\"},
      {"ru", "title = \"Dunmarrow CE - редактор", "title = \"Dunmarrow CE - ре\\u12дактор", "\\u12",
       "an escape \\u takes 4 hex digits of a character, \\U 8"},
      {"en", "title = \"Dunmarrow CE - save game editor for Dunmarrow\"",
       "title = \u201cDunmarrow\u201d", "\u201c",
       "a text is written in straight quotes (\"), not \u201c"},
      {"en", "title = \"Dunmarrow CE - save game editor for Dunmarrow\"", "title = Dunmarrow",
       "Dunmarrow", "a text needs quotes around it: \"...\""},
      {"ru", "title = \"Dunmarrow CE - редактор", "title = \"Dunmarrow \"CE\" - редактор", "CE\"",
       "more after the text's closing quote: a quote inside a text is written \\\""},
      {"ru", "hn = 13", "hn = 13 heroes", "heroes",
       "more after the value: a line holds one field, and a comment begins with #"},
      {"en", "  5, # hero 1\n", "  5 # hero 1\n", "4,",
       "\",\" or \"]\" expected between the entries of the array"},
      {"en", "  4, # hero 13\n]\n", "  4, # hero 13\n", "name = [",
       "the array before this line has no closing \"]\""},
      {"en", "  4, # hero 13\n]\n", "  4 # hero 13\n", "name = [",
       "the array before this line has no closing \"]\""},
      {"ru", "hn = 13", "чис = 13", "чис",
       "a field's name is written in ASCII letters, digits, - and _"},
      {"ru", "hn = 13", "= 13", "= 13",
       "a line holds a field (name = value), a header such as [en], or a comment (#)"},
      {"ru", "\"00 43 48 52 00\" }", "\"00 43 48 52 00\" ", "#",
       "{ ... } is written on one line, as { hex = \"00 43\" }"},
      {"ru", "\"00 43 48 52 00\" }", "\"00 43 48 52 00\", }", "}",
       "no \",\" before the \"}\" of { ... }"},
      {"en", "hn = 13", "hn 13", "13", "\"=\" is missing between the name and the value"},
      {"en", "hn = 13", "hn = ", "\n", "the value is missing"},
      {"en", "hn = 13", "hn = 013", "013", "a number does not begin with 0"},
      {"en", "hn = 13", "hn = 99999999999999999999", "999", "the number is too large"},
      {"en", "title = \"Dunmarrow CE", "title = \"Dunmarrow\x01 CE", "\x01",
       "a control character in a text: write it as \\u0001"},
  };
  test::ScratchDir dir;
  const std::string shippedSource = readText(DM_LANGUAGE_TOML);
  for (const Case& c : cases) {
    // A row changes one place of a good source, so the message cannot be the result of some other
    // mistake in it.
    const std::string source = edited(shippedSource, c.section, c.from, c.to);
    // The text before the edit is the same in both.
    const std::size_t edit =
        shippedSource.find(c.from, shippedSource.find("\n[" + c.section + "]\n"));
    writeText("source.toml", source);
    const ToolRun run = lang({"build", "source.toml", "-o", "out.dat"});
    EXPECT_EQ(run.status, 1) << c.message;
    // The comparison is of the whole output: one error and the line that nothing was written. A
    // parser that went on and reported what follows from the first mistake would fail here.
    EXPECT_EQ(run.err, "dunmarrow-lang: source.toml:" + placeIn(source, edit, c.at) +
                           ": error: " + c.message + "\ndunmarrow-lang: out.dat not written\n");
    EXPECT_FALSE(std::filesystem::exists("out.dat")) << c.message;
  }
}

// build finds in a source what check finds in the file built of it, each
// finding with one severity: an error stops the build and fails the check,
// a warning does neither.
TEST(LangTool, BuildAndCheckGiveEachFindingTheSameSeverity) {
  struct Case {
    std::function<void(TextTable&)> change;
    bool error;
    std::string finding;
  };
  // The changes go to the English table alone, hence the en. in the findings. A threshold equal to
  // the one before it is an error like a smaller one, as the row for lcap[13] shows.
  const Case cases[] = {
      {[](TextTable& t) { t.levelThresholds[4] = 1; }, true, "en.lcap[5]: 1 does not ascend"},
      {[](TextTable& t) { t.levelThresholds[12] = t.levelThresholds[11]; }, true, "en.lcap[13]: "},
      {[](TextTable& t) { t.slotFiles[2] = "save9.sav"; }, true,
       "en.saves[3]: \"save9.sav\" is not \"save2.sav\""},
      {[](TextTable& t) { t.heroCount = 14; }, false,
       "en.hn: 14 is outside 0 to 13; the hero menu lists 13 heroes"},
      {[](TextTable& t) { t.heroCount = -1; }, false, "en.hn: -1 is outside 0 to 13"},
      {[](TextTable& t) { t.pressAKey = std::string(23, 'k'); }, false,
       "en.plssel: 23 characters, 22 fit"},
  };
  test::ScratchDir dir;
  for (const Case& c : cases) {
    LanguageFile tables = shipped();
    c.change(tables.english);
    const std::string label = c.error ? "error: " : "warning: ";
    // A row with a mere warning leaves a built file behind, which would spoil the check of the
    // next row that nothing is written.
    std::filesystem::remove("out.dat");

    writeText("source.toml", languageToToml(tables));
    const ToolRun build = lang({"build", "source.toml", "-o", "out.dat"});
    EXPECT_EQ(build.status, c.error ? 1 : 0) << c.finding << "\n" << build.err;
    EXPECT_NE(build.err.find(": " + label + c.finding), std::string::npos) << build.err;
    EXPECT_EQ(std::filesystem::exists("out.dat"), !c.error) << c.finding;
    // Nothing of the other severity may appear, so the shipped tables must be free of findings
    // apart from the one change.
    EXPECT_EQ(build.err.find(c.error ? "warning: " : "error: "), std::string::npos) << build.err;

    // The same tables, encoded directly and not by way of build, as build refuses those with an
    // error and would leave nothing to check.
    test::writeFile("file.dat", encodeLanguageFile(tables));
    const ToolRun check = lang({"check", "file.dat"});
    EXPECT_EQ(check.status, c.error ? 1 : 0) << c.finding << "\n" << check.out;
    EXPECT_NE(check.out.find("dunmarrow-lang: file.dat: " + label + c.finding), std::string::npos)
        << check.out;
    // "OK" is missing exactly when the finding is an error; with only warnings check still says
    // it.
    EXPECT_EQ(check.out.find(": OK") == std::string::npos, c.error) << check.out;
  }
}

TEST(LangTool, CheckReportsEachFindingOnALine) {
  test::ScratchDir dir;
  Bytes bytes = test::readFile(DM_LANGUAGE_DAT);
  bytes[0] = 14;                          // ru.hn
  // Thresholds have four bytes each, so 16 bytes into them begins the fifth. Clearing its three
  // low bytes puts it below the fourth.
  bytes[kTextTableSize + 2714 + 16] = 0;  // en.lcap[5] below en.lcap[4]
  bytes[kTextTableSize + 2714 + 17] = 0;
  bytes[kTextTableSize + 2714 + 18] = 0;
  // Names take 13 bytes, so the fifth starts at 28 + 52 = 80 with its length. 13 is one more than
  // the 12 characters that fit.
  bytes[kTextTableSize + 28 + 13 * 4] = 13;  // en.name[5]'s length byte
  // The eighth slot name starts at 2634 + 70. After its length byte come the four letters of
  // "save", so the digit is at 5.
  bytes[2634 + 10 * 7 + 5] = '0';            // ru.saves[8] = save0.sav
  test::writeFile("bad.dat", bytes);

  const ToolRun run = lang({"check", "bad.dat"});
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  const std::string prefix = "dunmarrow-lang: bad.dat: ";
  for (std::string line; std::getline(out, line);) {
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    line.erase(0, prefix.size());
    // Keeps a line up to its second colon, that is the severity and the field: from "error:
    // en.lcap[5]: ..." remains "error: en.lcap[5]". The wording after it is left to other tests.
    lines.push_back(line.substr(0, line.find(':', line.find(':') + 1)));
  }
  // Sorted because this test is about which findings appear, not about their order.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"error: en.lcap[5]", "error: en.name[5]",
                                             "error: ru.saves[8]", "warning: ru.hn"}))
      << run.out;
}

TEST(LangTool, CheckOfTheShippedFileIsClean) {
  // Checked apart, as the tool itself accepts a longer file.
  ASSERT_EQ(test::readFile(DM_LANGUAGE_DAT).size(), kLanguageFileSize);
  const ToolRun run = lang({"check", DM_LANGUAGE_DAT});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(": OK"), std::string::npos) << run.out;
}

// What cannot be a language.dat is refused, saying why; a longer file is one,
// as the editor reads its first 7786 bytes.
TEST(LangTool, CheckAndDumpRefuseWhatIsNoLanguageFile) {
  const Bytes table = test::readFile(DM_LANGUAGE_DAT);
  const std::string source = readText(DM_LANGUAGE_TOML);
  // Repeated until it is longer than a language.dat, so the tool cannot refuse it for its length
  // and has to see that it is text.
  std::string cp1251;  // "hn = 13" and "Привет" in code page 1251, with CR LF
  while (cp1251.size() <= kLanguageFileSize) cp1251 += "hn = 13\r\n# \xcf\xf0\xe8\xe2\xe5\xf2\r\n";
  const std::string text = "text, not a language.dat (build makes one of a TOML source)";
  struct Case {
    const char* what;
    Bytes bytes;
    std::string error;  // empty for a language.dat
  };
  // Being text is noticed before the length: the eight bytes of the short text are told to be
  // text, not to be too few. Zero bytes in the right number are accepted as a table, whatever
  // check then finds in them.
  const Case cases[] = {
      {"the TOML source", Bytes(source.begin(), source.end()), text},
      {"a text in code page 1251", Bytes(cp1251.begin(), cp1251.end()), text},
      {"a short text", Bytes{'h', 'n', ' ', '=', ' ', '1', '3', '\n'}, text},
      {"one byte short", Bytes(table.begin(), table.end() - 1),
       "7785 bytes, shorter than the 7786 of a language.dat"},
      {"empty", Bytes{}, "0 bytes, shorter than the 7786 of a language.dat"},
      {"the shipped file", table, ""},
      {"7786 zero bytes", Bytes(kLanguageFileSize, 0), ""},
      {"the shipped file with text behind it",
       [&] {
         Bytes longer = table;
         longer.insert(longer.end(), source.begin(), source.end());
         return longer;
       }(),
       ""},
  };
  test::ScratchDir dir;
  for (const Case& c : cases) {
    test::writeFile("file.dat", c.bytes);
    const ToolRun dump = lang({"dump", "file.dat"});
    const ToolRun check = lang({"check", "file.dat"});
    // For an accepted file only the absence of a refusal is tested. The status of check is left
    // out, since a file of zeros can be readable and still have findings.
    if (c.error.empty()) {
      EXPECT_EQ(dump.status, 0) << c.what << "\n" << dump.err;
      EXPECT_TRUE(dump.out.starts_with("# The text tables")) << c.what;
      EXPECT_EQ(check.out.find(" bytes, shorter"), std::string::npos) << c.what;
      EXPECT_EQ(check.out.find("text, not"), std::string::npos) << c.what;
    } else {
      const std::string said = "dunmarrow-lang: file.dat: error: " + c.error + "\n";
      EXPECT_EQ(dump.status, 1) << c.what;
      // dump keeps its standard output empty on a refusal, so a redirected dump holds no half
      // result; check gives the same sentence on its standard output, where its findings go.
      EXPECT_EQ(dump.out, "") << c.what;
      EXPECT_EQ(dump.err, said) << c.what;
      EXPECT_EQ(check.status, 1) << c.what;
      EXPECT_EQ(check.out, said) << c.what;
    }
  }
  EXPECT_EQ(lang({"check", DM_LANGUAGE_DAT}).status, 0);
  EXPECT_EQ(lang({"dump", "missing.dat"}).status, 1);
}

// Runs the program with the arguments and the redirections of a shell, its
// standard output to `out`.
ToolRun program(const std::string& args, const std::string& out = "program.out") {
  // An older run's output must not be read again: when `out` names a device or a terminal, nothing
  // makes this file and the text read below is empty.
  std::filesystem::remove("program.out");
  const int raw =
      test::runShellLine(std::string(DM_LANG_TOOL) + " " + args + " >" + out + " 2>program.err");
  return {raw, readText("program.out"), readText("program.err")};
}

// "-" is standard input, and standard output after -o; never a file named so.
TEST(LangTool, ADashIsStandardInputOrOutput) {
  test::ScratchDir dir;
  const std::string table = readText(DM_LANGUAGE_DAT);
  const std::string source = std::string(DM_LANGUAGE_TOML);

  ToolRun run = program("build " + source + " -o -");
  EXPECT_EQ(run.status, 0) << run.err;
  // Compared inside EXPECT_TRUE so that a failure prints a size and not thousands of control
  // bytes.
  EXPECT_TRUE(run.out == table) << run.out.size() << " bytes";
  EXPECT_EQ(run.err, "");
  // Both dashes in one command: the one after -o is the output, the other the input. Options may
  // come before the source.
  run = program("build -o - - <" + source);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out == table) << run.out.size() << " bytes";
  EXPECT_FALSE(std::filesystem::exists("-"));

  writeText("broken.toml", edited(readText(source), "en", "hn = 13", "hn = 14 x"));
  run = program("build broken.toml -o -");
  EXPECT_EQ(run.status, 1);
  // Standard output cannot be taken back once written, so the source has to be found good before
  // the first byte goes out.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("\ndunmarrow-lang: nothing written to standard output\n"),
            std::string::npos)
      << run.err;

  run = program("check - <" + std::string(DM_LANGUAGE_DAT));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "dunmarrow-lang: standard input: OK, both tables are consistent\n");
  run = program("dump - <" + source);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "dunmarrow-lang: standard input: error: text, not a language.dat (build "
            "makes one of a TOML source)\n");
}

TEST(LangTool, OutputThatCannotBeWrittenIsAFailure) {
  test::ScratchDir dir;
  // On Linux, /dev/full takes an open but fails writes with ENOSPC. The program must notice that
  // the output was lost and not return 0.
  const ToolRun run = program(std::string("build ") + DM_LANGUAGE_TOML + " -o -", "/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dunmarrow-lang: cannot write standard output: No space left on device\n");
}

#if !defined(_WIN32)
// The bytes of language.dat, control bytes, never reach a terminal.
TEST(LangTool, BuildWritesNoBytesToATerminal) {
  // Opens the master side of a pseudo-terminal. O_NOCTTY keeps it from becoming the controlling
  // terminal of the test process. The other side can be opened only after grantpt and unlockpt.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  // Copied at once, since ptsname may return a buffer that a later call overwrites. This is the
  // path of the side the program writes to.
  const std::string screen = ::ptsname(terminal);
  test::ScratchDir dir;
  const ToolRun run = program(std::string("build ") + DM_LANGUAGE_TOML + " -o -", screen);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "dunmarrow-lang: error: language.dat is not written to a terminal; redirect standard "
            "output, or name a file with -o\n");
  // Nothing came to the terminal.
  ::fcntl(terminal, F_SETFL, O_NONBLOCK);
  char byte = 0;
  // What the program wrote would be readable here. The descriptor no longer blocks, so with
  // nothing there read returns -1 or 0 instead of waiting; only a byte that arrived makes it 1.
  EXPECT_LT(::read(terminal, &byte, 1), 1);
  ::close(terminal);
}
#endif

TEST(LangTool, UsageErrorsExitWithTwo) {
  // Mistakes in the command line itself give 2, so that a script can tell them from a source or
  // file with errors, which gives 1. The file names need not exist: the arguments are refused
  // first.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"build", "a.toml"},
      {"build", "a.toml", "b.dat"},
      {"build", "a.toml", "-x", "b.dat"},
      {"dump"},
      {"check", "a", "b"},
      {"convert", "a"},
  };
  for (const auto& args : cases) {
    const ToolRun run = lang(args);
    EXPECT_EQ(run.status, 2) << args.size();
    EXPECT_NE(run.err.find("usage: dunmarrow-lang"), std::string::npos) << run.err;
  }
}

TEST(LangTool, TheProgramReturnsTheCommandsStatus) {
  // Goes through a real process, to show that the status lang() sees is also what the shell gets:
  // 0 for success, 1 for a failure and 2 for a wrong command line.
  const auto status = [](const std::string& args) {
    return test::exitStatusOf(DM_LANG_TOOL, args);
  };
  EXPECT_EQ(status(std::string("check ") + DM_LANGUAGE_DAT), 0);
  EXPECT_EQ(status("check /nonexistent/language.dat"), 1);
  EXPECT_EQ(status("dump"), 2);
}

// ---- The shipped texts -----------------------------------------------------

TEST(ShippedLanguage, BothTablesCarryTheSameGameData) {
  const LanguageFile tables = shipped();
  EXPECT_EQ(tables.russian.heroCount, 13);
  EXPECT_EQ(tables.russian.heroCount, tables.english.heroCount);
  EXPECT_EQ(tables.russian.pointsPerLevel, tables.english.pointsPerLevel);
  EXPECT_EQ(tables.russian.heroIds, tables.english.heroIds);
  EXPECT_EQ(tables.russian.heroMarker, tables.english.heroMarker);
  EXPECT_EQ(tables.russian.moneyMarker, tables.english.moneyMarker);
  EXPECT_EQ(tables.russian.slotFiles, tables.english.slotFiles);
  EXPECT_EQ(tables.russian.levelThresholds, tables.english.levelThresholds);
  for (std::size_t k = 0; k < kHeroes; ++k) {
    // Tested before the pairs, because an empty identifier is the end of every string.
    EXPECT_FALSE(tables.english.heroIds[k].empty());
    for (std::size_t j = 0; j < kHeroes; ++j) {
      // No identifier may end another: that hero's key would lie inside the other's.
      if (j == k) continue;
      // The loops take each pair in both orders, so it does not matter which is the longer. Two
      // equal identifiers fail as well, since a string ends with itself. Looking at the English
      // table is enough, as the Russian identifiers were found equal above.
      EXPECT_FALSE(tables.english.heroIds[j].ends_with(tables.english.heroIds[k])) << j << " " << k;
    }
  }
}

// Every shipped text keeps within the room its screen gives it.
TEST(ShippedLanguage, TextsFitTheirRooms) {
  const LanguageFile tables = shipped();
  for (const TextTable* table : {&tables.russian, &tables.english}) {
    // Compared with an empty list and not by its size, so a failure prints the warnings.
    EXPECT_EQ(roomWarnings(*table, "shipped"), std::vector<std::string>{});
  }
}

// A text longer than its room is warned of, and the check still passes.
TEST(LangTool, CheckWarnsOfATextThatRunsOutOfItsRoom) {
  test::ScratchDir dir;
  LanguageFile tables = shipped();
  // 23 characters where 22 fit, one too many on purpose.
  tables.english.pressAKey = "Choose a value to edit:";      // runs into the prompt in column 31
  tables.russian.parameterLabels[0] = std::string(14, 'x');  // under the "= "
  test::writeFile("long.dat", encodeLanguageFile(tables));
  const ToolRun run = lang({"check", "long.dat"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("dunmarrow-lang: long.dat: warning: en.plssel: 23 characters, 22 fit"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("warning: ru.param[1]: 14 characters, 13 fit"), std::string::npos)
      << run.out;
  // The dump's notes give the same rooms.
  const std::string dumped = lang({"dump", "long.dat"}).out;
  const std::size_t plssel = dumped.find("\nplssel = ");
  // The comment line next above the field: rfind goes back from the field to the last line that
  // begins with #. The text between the two is the field's note.
  const std::size_t note = dumped.rfind("\n# ", plssel);
  EXPECT_NE(dumped.substr(note, plssel - note).find("; 22 fit"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("# row of life, key 1; 13 fit\n"), std::string::npos) << dumped;
}

TEST(LangTool, VersionAndTheHelpOfEachCommand) {
  EXPECT_EQ(lang({"--version"}).out, "dunmarrow-lang " DM_PROJECT_VERSION "\n");
  for (const char* command : {"build", "dump", "check"}) {
    const ToolRun run = lang({command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_TRUE(run.out.starts_with(std::string("usage: dunmarrow-lang ") + command)) << run.out;
  }
  // One bare name on each line and nothing else, so that other programs can read the list.
  EXPECT_EQ(lang({"--list-commands"}).out, "build\ndump\ncheck\n");
}

TEST(ShippedLanguage, EachPromptAsksForTheValueOfItsKeysRow) {
  // Labels 13 and 14 lie crosswise to prompts 13 and 14.
  const std::pair<int, int> promptOfLabel[] = {{1, 1},   {2, 2},   {3, 3},  {4, 4},   {5, 5},
                                               {6, 6},   {7, 7},   {8, 8},  {10, 10}, {11, 11},
                                               {12, 12}, {13, 14}, {14, 13}};
  // Label 9 is not in the table because key 9 is the talent, which is not typed in as a value.
  // Labels 10 to 14 belong to the keys A to E. The numbers count from 1, hence the - 1 at both
  // indexes below.
  const LanguageFile tables = shipped();
  for (const TextTable* table : {&tables.russian, &tables.english}) {
    for (const auto& [label, prompt] : promptOfLabel) {
      const std::string& text = table->parameterPrompts[static_cast<std::size_t>(prompt - 1)];
      const std::string& name = table->parameterLabels[static_cast<std::size_t>(label - 1)];
      // The label has to occur in its prompt whatever the capitals, since it may stand in the
      // middle of the sentence there. The texts are in code page 866, so the lower-casing must
      // know that page to work for Russian.
      EXPECT_NE(lowerCaseCp866(text).find(lowerCaseCp866(name)), std::string::npos)
          << cp866ToUtf8(text) << " / " << cp866ToUtf8(name);
    }
  }
}

TEST(ShippedLanguage, EnglishIsAsciiAndRussianIsRussian) {
  const LanguageFile tables = shipped();
  const auto ru = textTableLayout(tables.russian);
  const auto en = textTableLayout(tables.english);
  using Texts = std::vector<const std::string*>;
  // Both layouts list the fields in the same order, so one index serves for the two languages.
  for (std::size_t f = 0; f < en.size(); ++f) {
    // Numbers have capacity 0 and hold no texts. The markers are byte patterns looked for in the
    // save, not texts to read, and may hold control bytes.
    if (en[f].capacity == 0 || en[f].key == "marker") continue;
    const Texts& english = std::get<Texts>(en[f].elements);
    const Texts& russian = std::get<Texts>(ru[f].elements);
    for (std::size_t k = 0; k < english.size(); ++k) {
      EXPECT_TRUE(std::all_of(english[k]->begin(), english[k]->end(),
                              [](char c) { return c >= 0x20 && c < 0x7F; }))
          << en[f].key << "[" << k + 1 << "]";
      const bool cyrillic = std::any_of(russian[k]->begin(), russian[k]->end(), [](char c) {
        // The cast is needed where char is signed: there a Cyrillic byte such as 0x8F is negative
        // and would never reach 0x80.
        return static_cast<std::uint8_t>(c) >= 0x80;
      });
      // Identifiers and slot file names are the same in both tables and belong to the game, so
      // they stay ASCII in the Russian one too.
      const bool shared = en[f].key == "id" || en[f].key == "saves";
      if (!russian[k]->empty() && !shared) {
        EXPECT_TRUE(cyrillic) << en[f].key << "[" << k + 1 << "]";
      }
    }
  }
}

}  // namespace
}  // namespace dm
