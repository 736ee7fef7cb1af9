// Times the searches of a save over whole generated saves of 1 MB and
// 256 MB, and grep -c -F over the same files for comparison. The searches
// run on the core alone, with a progress that only counts. The saves are
// written once into a fresh temporary folder that is removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/save_tool.h"
#include "core/files/file_system.h"
#include "core/files/whole_file.h"
#include "core/savefile/every_hero_search.h"
#include "core/savefile/hero_locator.h"
#include "core/savefile/money_locator.h"
#include "core/savefile/save_slots.h"
#include "core/savefile/search_progress.h"
#include "core/text/language_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Counts what a search tells, as a screen would take it in.
class CountingProgress final : public dm::SearchProgress {
 public:
  void passed(std::int64_t, std::int64_t last) override { last_ = last; }
  void reached(std::int64_t position) override { last_ = position; }
  std::int64_t last() const { return last_; }

 private:
  std::int64_t last_ = 0;
};

// The texts the searches use; none of the keys occurs in a generated save.
dm::TextTable benchTable() {
  dm::TextTable table;
  for (std::size_t k = 0; k < dm::kHeroes; ++k) {
    table.heroNames[k] = "Hero" + std::to_string(k + 1);
    table.heroIds[k] = "HERO" + std::to_string(k + 1);
  }
  table.heroMarker = "#DMK#";
  table.moneyMarker = "$PURSE$";
  return table;
}

// A balance whose bytes 55 BC 00 00 the generator never writes.
constexpr std::int32_t kAbsentBalance = 48213;

// Save-like bytes: runs of zeros and of 0xFF, small numbers, names and some
// noise, without the bytes '#', '$' and 0xBC that the needles rely on.
void writeSave(const fs::path& path, std::size_t size) {
  std::mt19937 rng(static_cast<unsigned>(size));
  const std::vector<std::string> words = {"Arden", "sword",  "shield", "Mira", "potion",
                                          "gold",  "Korran", "armour", "ring", "Elna"};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string chunk;
  std::size_t written = 0;
  while (written < size) {
    chunk.clear();
    while (chunk.size() < (1u << 20)) {
      const auto kind = rng() % 100;
      if (kind < 40) {
        chunk.append(1 + rng() % 64, '\0');
      } else if (kind < 55) {
        chunk.append(1 + rng() % 16, '\xFF');
      } else if (kind < 75) {
        for (int k = 0; k < 4; ++k) chunk.push_back(static_cast<char>(rng() % 16));
      } else if (kind < 90) {
        chunk += words[rng() % words.size()];
      } else {
        for (unsigned k = 1 + rng() % 32; k > 0; --k) {
          char c = static_cast<char>(rng());
          if (c == '#' || c == '$' || c == '\xBC') c = 'x';
          chunk.push_back(c);
        }
      }
    }
    const std::size_t n = std::min(chunk.size(), size - written);
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    written += n;
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

struct Save {
  std::string path;
  std::int64_t size;
};

long peakRssKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A run that reads only the end of the save (readsAll false) has no speed
// in bytes.
void finish(benchmark::State& state, const Save& save, bool readsAll = true) {
  if (readsAll) state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * save.size);
  state.counters["peak_rss_MiB"] = static_cast<double>(peakRssKiB()) / 1024.0;
}

void leadScanAbsent(benchmark::State& state, const Save& save) {
  const dm::TextTable table = benchTable();
  for (auto _ : state) {
    CountingProgress progress;
    dm::SearchState s;
    dm::findLeadHero(dm::systemFileSystem(), save.path, table, s, progress);
    benchmark::DoNotOptimize(progress.last());
  }
  finish(state, save);
}

void findHeroAbsent(benchmark::State& state, const Save& save) {
  const dm::TextTable table = benchTable();
  for (auto _ : state) {
    CountingProgress progress;
    dm::SearchState s;
    dm::findHero(dm::systemFileSystem(), save.path, table, s, 2, progress);
    benchmark::DoNotOptimize(progress.last());
  }
  finish(state, save);
}

void moneyMarkerAbsent(benchmark::State& state, const Save& save) {
  const dm::TextTable table = benchTable();
  for (auto _ : state) {
    CountingProgress progress;
    dm::SearchState s;
    dm::MoneyState m;
    dm::findMoneyMarker(dm::systemFileSystem(), save.path, table, s, m, progress);
    benchmark::DoNotOptimize(progress.last());
  }
  finish(state, save);
}

void valueSearchAbsent(benchmark::State& state, const Save& save) {
  for (auto _ : state) {
    CountingProgress progress;
    dm::SearchState s;
    s.lastPositionTried = save.size - 7;
    dm::MoneyState m;
    m.typedBalance = kAbsentBalance;
    dm::findBalance(dm::systemFileSystem(), save.path, s, m, progress);
    benchmark::DoNotOptimize(progress.last());
  }
  finish(state, save);
}

// Every hero of the table in menu order, by the one pass over the save at
// path: the whole file when it holds no hero, only its end when the party
// lies there.
void everyHero(benchmark::State& state, const Save& save, const std::string& path, bool readsAll) {
  dm::TextTable table = benchTable();
  table.heroCount = dm::kHeroes;
  for (auto _ : state) {
    const dm::SearchState s = dm::findEveryHero(dm::systemFileSystem(), path, table);
    benchmark::DoNotOptimize(s.anchorHero);
  }
  finish(state, save, readsAll);
}

// The party at the end of a save, as the game keeps it: the heroes' keys a
// few hundred bytes apart, then the money marker with its offset byte.
void writeParty(const fs::path& path, std::int64_t size, const dm::TextTable& table) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  std::int64_t at = size - 8192;
  for (int hero = 1; hero <= dm::kHeroes; ++hero, at += 400) {
    file.seekp(at);
    file << dm::heroSearchKey(table, hero);
  }
  file.seekp(at - 8);
  file.put(16);
  file.seekp(at);
  file << table.moneyMarker;
  if (!file) throw std::runtime_error("cannot write the party into " + path.string());
}

// language.dat made from the table, in folder.
void writeLanguageFile(const fs::path& folder, dm::TextTable table) {
  table.heroCount = dm::kHeroes;
  for (int slot = 1; slot <= dm::kSlotCount; ++slot) {
    table.slotFiles[static_cast<std::size_t>(slot - 1)] = dm::slotFileName(slot);
  }
  const auto bytes = dm::encodeLanguageFile(dm::LanguageFile{table, table});
  dm::writeWholeFile((folder / "language.dat").string(), bytes);
}

// A folder as the command line takes it: language.dat made from the table,
// and the save as slot 1, with the party at its end or without one.
fs::path toolFolder(const fs::path& top, const Save& save, dm::TextTable table, bool party) {
  const fs::path folder =
      top / ((party ? "party" : "empty") + std::to_string(save.size >> 20) + "M");
  fs::create_directories(folder);
  fs::copy_file(save.path, folder / "save0.sav", fs::copy_options::overwrite_existing);
  if (party) writeParty(folder / "save0.sav", save.size, table);
  writeLanguageFile(folder, table);
  return folder;
}

// The saves made to catch a search out, 256 MiB each, in folders of their
// own with the table they are made for: hero 1's key with its last byte
// changed, over and over ("nearmiss"); and zeros only, with a table whose
// hero marker is two zero bytes ("zeromarker").
void writeRepeated(const fs::path& path, const std::string& unit, std::size_t size) {
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += unit;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t written = 0; written < size; written += chunk.size()) {
    out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - written)));
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> adversarialFolders(const fs::path& top) {
  constexpr std::size_t kSize = std::size_t{256} << 20;
  const dm::TextTable table = benchTable();
  std::string nearMiss = dm::heroSearchKey(table, 1);
  nearMiss.back() = '?';
  dm::TextTable zeroMarker = table;
  zeroMarker.heroMarker = std::string(2, '\0');
  const fs::path near = top / "nearmiss256M";
  const fs::path zeros = top / "zeromarker256M";
  fs::create_directories(near);
  fs::create_directories(zeros);
  writeRepeated(near / "save0.sav", nearMiss, kSize);
  writeLanguageFile(near, table);
  writeRepeated(zeros / "save0.sav", std::string(1, '\0'), kSize);
  writeLanguageFile(zeros, zeroMarker);
  return {near.string(), zeros.string()};
}

// dunmarrow-save COMMAND 1 on the party folder, its output thrown away.
void saveTool(benchmark::State& state, const Save& save, const std::string& folder,
              const std::string& command, bool readsAll) {
  const dm::SaveToolEnvironment environment{dm::systemFileSystem(), dm::DataPlaces{}};
  const std::vector<std::string> args = {"--dir", folder, "--json", command, "1"};
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    // money over a save without its marker ends in a usage error, after the
    // pass over the whole file that is timed.
    const bool absentMoney = readsAll && command == "money";
    if (dm::runSaveTool(args, environment, out, err) != 0 && !absentMoney) {
      state.SkipWithError(err.str().c_str());
      break;
    }
  }
  finish(state, save, readsAll);
}

// grep -c -F needle file, with its output thrown away.
void grepCount(benchmark::State& state, const Save& save, const std::string& needle,
               const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string c = "-c", f = "-F", locale = "LC_ALL=C";
  std::string pattern = needle, file = path.empty() ? save.path : path, grep = "grep";
  char* argv[] = {grep.data(), c.data(), f.data(), pattern.data(), file.data(), nullptr};
  char* envp[] = {locale.data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, envp) != 0) {
      state.SkipWithError("cannot run grep");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * save.size);
}

fs::path makeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "dm-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The folder the saves are written to: a fresh temporary one, removed at the
// end, or the one named by --keep_saves=DIR, which is kept for other tools.
class SaveDir {
 public:
  explicit SaveDir(std::string keep) : keep_(!keep.empty()) {
    path_ = keep_ ? fs::path(keep) : makeTempDir();
    fs::create_directories(path_);
  }
  ~SaveDir() {
    std::error_code ignored;
    if (!keep_) fs::remove_all(path_, ignored);
  }
  SaveDir(const SaveDir&) = delete;
  SaveDir& operator=(const SaveDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  bool keep_;
  fs::path path_;
};

// Takes --keep_saves=DIR out of the arguments and returns DIR.
std::string takeKeepOption(int& argc, char** argv) {
  const std::string flag = "--keep_saves=";
  std::string dir;
  int kept = 0;
  for (int k = 0; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.rfind(flag, 0) == 0) {
      dir = arg.substr(flag.size());
    } else {
      argv[kept++] = argv[k];
    }
  }
  argc = kept;
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string keep = takeKeepOption(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const SaveDir dir(keep);
  const dm::TextTable table = benchTable();
  const std::string heroKey = dm::heroSearchKey(table, 2);
  std::vector<Save> saves;
  for (std::int64_t mb : {1, 256}) {
    const fs::path path = dir.path() / ("save" + std::to_string(mb) + "M.sav");
    writeSave(path, static_cast<std::size_t>(mb) << 20);
    saves.push_back({path.string(), mb << 20});
  }
  for (const Save& save : saves) {
    const std::string size = std::to_string(save.size >> 20) + "MiB";
    const auto add = [&](const std::string& name, auto fn, auto... args) {
      benchmark::RegisterBenchmark((name + '/' + size).c_str(), fn, save, args...)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    };
    add("LeadScanKeyAbsent", leadScanAbsent);
    add("FindHeroKeyAbsent", findHeroAbsent);
    add("MoneyMarkerAbsent", moneyMarkerAbsent);
    add("ValueSearchAbsent", valueSearchAbsent);
    add("GrepHeroKey", grepCount, heroKey, std::string());
    add("GrepMoneyMarker", grepCount, table.moneyMarker, std::string());
    const std::string party = toolFolder(dir.path(), save, table, true).string();
    const std::string empty = toolFolder(dir.path(), save, table, false).string();
    add("EveryHeroNoneFound", everyHero, save.path, true);
    add("EveryHeroPartyAtTheEnd", everyHero, party + "/save0.sav", false);
    add("SaveToolHeroes", saveTool, party, std::string("heroes"), false);
    add("SaveToolMoney", saveTool, party, std::string("money"), false);
    // No hero at all: the one pass goes over the whole file.
    add("SaveToolHeroesNoneFound", saveTool, empty, std::string("heroes"), true);
    add("SaveToolMoneyNoneFound", saveTool, empty, std::string("money"), true);
    add("GrepLeadHeroKeyInParty", grepCount, dm::heroSearchKey(table, 1), party + "/save0.sav");
  }
  const Save adversarial{"", std::int64_t{256} << 20};
  for (const std::string& folder : adversarialFolders(dir.path())) {
    for (const std::string command : {"heroes", "money"}) {
      const std::string name = "SaveTool_" + command + "_" + fs::path(folder).filename().string();
      benchmark::RegisterBenchmark(name.c_str(), saveTool, adversarial, folder, command, true)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
