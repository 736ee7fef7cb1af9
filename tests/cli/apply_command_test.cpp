// apply: an export of heroes, edited and written back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cli/save_tool_runs.h"
#include "core/savefile/hero_locator.h"
#include "support/shipped_saves.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::Bytes;
using test::saveTool;

class ApplyCommandTest : public ::testing::Test {
 protected:
  ApplyCommandTest() { test::copyDemoFolder(); }

  static Json exported(const std::string& slot) {
    const test::ToolResult run = saveTool({"--json", "heroes", slot});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.json();
  }
  static void writeJson(const std::string& name, const Json& json) {
    std::ofstream(name) << json.dump(2);
  }

  test::ScratchDir dir_;
};

TEST_F(ApplyCommandTest, AnUnchangedExportChangesNoByte) {
  // A level that the experience does not give: a hero left as it is keeps it.
  Bytes save = test::readFile("save0.sav");
  const auto base = exported("1")["heroes"][0]["base"].get<std::size_t>();
  save[base + 49] = 0;
  test::writeFile("save0.sav", save);
  for (const char* slot : {"1", "2", "3", "4", "5", "7"}) {
    writeJson("export.json", exported(slot));
    const auto before = test::folderState();
    const test::ToolResult run = saveTool({"apply", slot, "export.json"});
    EXPECT_EQ(run.status, 0) << slot << run.err;
    EXPECT_TRUE(run.out.ends_with(": nothing to change\n")) << run.out;
    EXPECT_EQ(test::folderState(), before) << slot;
  }
}

// Heroes edited in the document change the same bytes as the same edits
// made with set and money --set, one run each.
TEST_F(ApplyCommandTest, AnEditedExportWritesWhatSetWouldWrite) {
  const Bytes original = test::readFile("save0.sav");
  Json document = exported("1");
  document["heroes"][0]["values"]["life"] = 200;
  document["heroes"][2]["values"]["experience"] = 40000;
  document["heroes"][2]["values"]["spell_resist"] = 9;
  document["heroes"][2]["level"] = 11;  // derived: what the new experience gives
  document["balance"] = 12345;
  writeJson("edited.json", document);
  const test::ToolResult applied = saveTool({"--json", "apply", "1", "edited.json", "--backup"});
  ASSERT_EQ(applied.status, 0) << applied.err;
  const Bytes byApply = test::readFile("save0.sav");
  EXPECT_EQ(test::readFile("save0.sav.bak"), original);
  const Json report = applied.json();
  ASSERT_EQ(report["heroes"].size(), 2u);
  EXPECT_EQ(report["heroes"][0]["hero"], 1);
  EXPECT_EQ(report["heroes"][1]["hero"], 3);
  EXPECT_EQ(report["balance"]["changes"][0]["new_value"], 12345);

  test::writeFile("save0.sav", original);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "1", "1", "life=200"},
        std::vector<std::string>{"set", "1", "3", "spell-resist=9", "experience=40000"},
        std::vector<std::string>{"money", "1", "--set", "12345"}}) {
    ASSERT_EQ(saveTool(args).status, 0);
  }
  EXPECT_EQ(test::readFile("save0.sav"), byApply);
}

// What the level rule derives and the talent are what the save gives: a
// document may keep them as exported or as its values derive them, and the
// talent is granted only when it says so.
TEST_F(ApplyCommandTest, DerivedValuesAndTheTalentAreToldNotSet) {
  const Json shown = saveTool({"--json", "show", "1", "Isolde"}).json();
  ASSERT_EQ(shown["level"], 4);
  ASSERT_EQ(shown["talent"], Json::parse("[0, 0]"));
  const struct {
    const char* what;
    std::function<void(Json&)> edit;
    int status;
    std::string message;  // its start, after "dunmarrow-save: "
  } cases[] = {
      {"a level the experience does not give", [](Json& d) { d["level"] = 13; }, 2,
       "hero 2 Isolde: level 13 is not what the level rule gives (4)"},
      {"skill points of their own", [](Json& d) { d["skill_points"] = 99; }, 2,
       "hero 2 Isolde: skill_points 99 is not what the level rule gives (3)"},
      {"the level the new experience gives",
       [](Json& d) {
         d["values"]["experience"] = 9000;
         d["level"] = 5;
       },
       0, ""},
      {"the exported level beside a new experience",
       [](Json& d) { d["values"]["experience"] = 9000; }, 0, ""},
      {"a talent of its own", [](Json& d) { d["talent"] = Json::parse("[17046, 17046]"); }, 2,
       "hero 2 Isolde: talent [17046,17046] is not what the save holds, [0,0]"},
      {"the talent granted", [](Json& d) { d["grant_talent"] = true; }, 0, ""},
  };
  const Bytes original = test::readFile("save0.sav");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::writeFile("save0.sav", original);
    Json document = shown;
    c.edit(document);
    writeJson("edited.json", document);
    const test::ToolResult run = saveTool({"apply", "1", "edited.json", "--no-backup"});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(c.message.empty() ? run.err.empty()
                                  : run.err.starts_with("dunmarrow-save: " + c.message))
        << run.err;
    EXPECT_EQ(test::readFile("save0.sav") == original, c.status != 0);
  }
  // The talent the last case granted is what the save holds now, as an
  // export tells it.
  EXPECT_EQ(saveTool({"--json", "show", "1", "2"}).json()["talent"], Json::parse("[17046, 17046]"));
}

TEST_F(ApplyCommandTest, AShowDocumentAndStandardInput) {
  Json shown = saveTool({"--json", "show", "3", "Garrick"}).json();
  shown["values"]["drive"] = 1;
  writeJson("garrick.json", shown);
  const int input = ::open("garrick.json", O_RDONLY);
  const int kept = ::dup(STDIN_FILENO);
  ::dup2(input, STDIN_FILENO);
  const test::ToolResult run = saveTool({"--json", "apply", "3", "-", "--dry-run"});
  ::dup2(kept, STDIN_FILENO);
  ::close(kept);
  ::close(input);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.json()["dry_run"].get<bool>());
  ASSERT_EQ(run.json()["heroes"].size(), 1u);
  EXPECT_EQ(run.json()["heroes"][0]["changes"][0]["field"], "drive");
  EXPECT_EQ(test::readFile("save2.sav"),
            test::readFile((test::buildDir() / "demo" / "save2.sav").string()));
}

// Everything is checked before the first byte is written.
TEST_F(ApplyCommandTest, ARefusedDocumentWritesNothing) {
  const Json good = exported("2");
  const auto edited = [&](const std::function<void(Json&)>& edit) {
    Json document = good;
    document["heroes"][0]["values"]["life"] = 1;  // a change that would be written
    edit(document);
    return document.dump();
  };
  const struct {
    std::string document;
    std::string message;
  } cases[] = {
      {"{\"heroes\": [", "edited.json (line 1, column 13) is no JSON document"},
      {"[1, 2]", "the document is no JSON object"},
      {edited([](Json&) {}) + '\0' + R"({"hero": 2, "values": {"life": 9}})",
       "edited.json is no JSON document: a NUL byte at offset"},
      {edited([](Json& d) { d["heroes"][1]["values"]["life"] = 256; }),
       "hero 2: life takes a whole number from 0 to 255, not 256"},
      {edited([](Json& d) { d["heroes"][1]["values"]["wisdom"] = "5"; }),
       "hero 2: wisdom takes a whole number from 0 to 255, not \"5\""},
      {edited([](Json& d) { d["heroes"][1]["values"]["experience"] = 1.5; }),
       "hero 2: experience takes a whole number"},
      {edited([](Json& d) { d["heroes"][1]["values"]["luck"] = 3; }), "hero 2: unknown field luck"},
      {edited([](Json& d) { d["heroes"][1]["lucky"] = true; }), "hero 2: unknown key lucky"},
      {edited([](Json& d) { d["heroes"][1]["hero"] = 14; }),
       "hero takes a whole number from 1 to 13"},
      // Hero numbers count from 1, whatever else the hero holds.
      {edited([](Json& d) { d["heroes"][1]["hero"] = 0; }),
       "hero takes a whole number from 1 to 13, not 0"},
      {R"({"hero": 0, "values": {"life": 3}})", "hero takes a whole number from 1 to 13, not 0"},
      {R"({"hero": 0})", "hero takes a whole number from 1 to 13, not 0"},
      {R"({"hero": 0, "balance": 5})", "hero takes a whole number from 1 to 13, not 0"},
      {R"({"hero": -1, "values": {"life": 3}})", "hero takes a whole number from 1 to 13, not -1"},
      {edited([](Json& d) { d["heroes"][1]["hero"] = 1; }), "hero 1 is given twice"},
      {edited([](Json& d) {
         d["heroes"][8]["values"] = {{"life", 5}};
       }),
       "hero 9 Sela is not found in save1.sav"},
      {edited([](Json& d) { d["balance"] = 2147483648; }), "balance takes a whole number"},
      {edited([](Json& d) { d["heroes"][1]["balance"] = 5; }), "hero 2: unknown key balance"},
      // The values of a key that lies elsewhere belong to another block.
      {edited([](Json& d) { d["heroes"][0]["position"] = 1234; }),
       "hero 1 Rowan: the document has its key at 1234, save1.sav at"},
      {R"({"heroes": [{"hero": 1, "values": {"life": 1, "life": 2}}]})",
       "edited.json: the key life is given twice"},
  };
  const auto before = test::folderState();
  for (const auto& c : cases) {
    std::ofstream("edited.json") << c.document;
    const test::ToolResult run = saveTool({"apply", "2", "edited.json", "--backup"});
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    fs::remove("edited.json");
    EXPECT_EQ(test::folderState(), before) << c.message;
  }
  // A balance for a save that has no money marker, beside a hero it would
  // write: the balance is refused before the hero is written.
  Json document = exported("4");
  ASSERT_TRUE(document["heroes"][0]["found"].get<bool>());
  document["heroes"][0]["values"]["life"] = document["heroes"][0]["values"]["life"].get<int>() ^ 1;
  document["balance"] = 5;
  writeJson("edited.json", document);
  const auto unchanged = test::folderState();
  const test::ToolResult run = saveTool({"apply", "4", "edited.json", "--backup"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("save3.sav has no money marker"), std::string::npos) << run.err;
  EXPECT_EQ(test::folderState(), unchanged);
}

// The heroes of a document are written at once, each worked out against
// the bytes the heroes before it leave, as when each is set in turn: here
// hero 2's block begins 48 bytes into hero 1's, so that hero 2's life is
// hero 1's current life.
TEST_F(ApplyCommandTest, HeroesWhoseBlocksOverlapAreWrittenAsIfInTurn) {
  const TextTable table = test::languageFileOf(test::readFile("language.dat")).english;
  const std::int64_t base = heroBlockBase(table, 1, 1000);
  const std::size_t secondKey =
      static_cast<std::size_t>(base + 48 - 6) - heroSearchKey(table, 2).size();
  const Bytes original = test::heroSave(table, 2000, {{1, 1000}, {2, secondKey}});
  test::writeFile("save0.sav", original);
  const Json heroes = exported("1")["heroes"];
  ASSERT_EQ(heroes[1]["base"], base + 48);
  const int life = heroes[1]["values"]["life"].get<int>();
  writeJson("both.json", {{"heroes",
                           {{{"hero", 1}, {"values", {{"life", 200}}}},
                            {{"hero", 2}, {"values", {{"life", life}, {"wisdom", 5}}}}}}});
  const test::ToolResult applied = saveTool({"apply", "1", "both.json"});
  ASSERT_EQ(applied.status, 0) << applied.err;
  const Bytes byApply = test::readFile("save0.sav");

  test::writeFile("save0.sav", original);
  ASSERT_EQ(saveTool({"set", "1", "1", "life=200"}).status, 0);
  ASSERT_EQ(saveTool({"set", "1", "2", "life=" + std::to_string(life), "wisdom=5"}).status, 0);
  EXPECT_EQ(test::readFile("save0.sav"), byApply);
  EXPECT_EQ(byApply[static_cast<std::size_t>(base + 109)], life);
}

// The balance of the document goes where money --set puts it: found by a
// run of its own, whatever the searches for the heroes left behind. Here
// hero 1's key lies in the last bytes, where only the forward search finds
// it, and the money marker before it.
TEST_F(ApplyCommandTest, TheBalanceGoesWhereMoneyPutsIt) {
  Bytes save = test::readFile("save0.sav");
  const auto key = exported("1")["heroes"][0]["position"].get<std::size_t>();
  const std::string lead(save.begin() + static_cast<long>(key),
                         save.begin() + static_cast<long>(key) + 13);
  save[key] = 'X';
  test::putBytes(save, save.size() - 20, lead);
  test::writeFile("save0.sav", save);
  ASSERT_EQ(saveTool({"money", "1", "--set", "5"}).status, 0);
  const Bytes byMoney = test::readFile("save0.sav");
  test::writeFile("save0.sav", save);
  writeJson("balance.json", {{"balance", 5}});
  const test::ToolResult run = saveTool({"apply", "1", "balance.json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::readFile("save0.sav"), byMoney);
}

}  // namespace
}  // namespace dm
