// Times the searches of a save over whole generated saves of 1 MB and
// 256 MB, and grep -c -F over the same files for comparison. The saves are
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
#include <stdexcept>
#include <string>
#include <vector>

#include "console/model_console.h"
#include "files/file_system.h"
#include "savefile/hero_locator.h"
#include "savefile/money_locator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A console that draws into the screen model and, like the terminal, says a
// refresh is due at most 30 times a second.
class BenchConsole : public dm::ModelConsole {
 public:
  bool refreshDue() override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(33)) return false;
    last_ = now;
    return true;
  }

 protected:
  void waitForKeys() override { throw std::logic_error("the benchmark reads no keys"); }
  void pollKeys() override {}
  void present() override {}

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The texts the searches use; none of the keys occurs in a generated save.
dm::Ls benchTable() {
  dm::Ls lang;
  for (int k = 0; k < dm::kHeroes; ++k) {
    lang.name[k] = "Hero" + std::to_string(k + 1);
    lang.id[k] = "HERO" + std::to_string(k + 1);
  }
  lang.marker = {"#DMK#", "$PURSE$"};
  lang.searchforper = " at ";
  lang.searchforacc = "Purse at ";
  return lang;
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
      const unsigned kind = rng() % 100;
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

void finish(benchmark::State& state, const Save& save) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * save.size);
  state.counters["peak_rss_MiB"] = static_cast<double>(peakRssKiB()) / 1024.0;
}

void leadScanAbsent(benchmark::State& state, const Save& save) {
  const dm::Ls lang = benchTable();
  for (auto _ : state) {
    BenchConsole con;
    dm::SearchState s;
    dm::leadHeroScan(con, dm::posixFileSystem(), lang, save.path, s);
    benchmark::DoNotOptimize(s.sp);
  }
  finish(state, save);
}

void findpersonAbsent(benchmark::State& state, const Save& save) {
  const dm::Ls lang = benchTable();
  for (auto _ : state) {
    BenchConsole con;
    dm::SearchState s;
    dm::findperson(con, dm::posixFileSystem(), lang, save.path, s, 2);
    benchmark::DoNotOptimize(s.sp);
  }
  finish(state, save);
}

void findmoneyAbsent(benchmark::State& state, const Save& save) {
  const dm::Ls lang = benchTable();
  for (auto _ : state) {
    BenchConsole con;
    dm::SearchState s;
    dm::MoneyState m;
    dm::findmoney(con, dm::posixFileSystem(), lang, save.path, s, m);
    benchmark::DoNotOptimize(s.sp);
  }
  finish(state, save);
}

void valueSearchAbsent(benchmark::State& state, const Save& save) {
  const dm::Ls lang = benchTable();
  for (auto _ : state) {
    BenchConsole con;
    dm::SearchState s;
    s.sp = static_cast<std::int32_t>(save.size - 7);
    dm::MoneyState m;
    m.money = kAbsentBalance;
    dm::valueSearch(con, dm::posixFileSystem(), lang, save.path, s, m);
    benchmark::DoNotOptimize(s.sp);
  }
  finish(state, save);
}

// grep -c -F needle file, with its output thrown away.
void grepCount(benchmark::State& state, const Save& save, const std::string& needle) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string c = "-c", f = "-F", locale = "LC_ALL=C";
  std::string pattern = needle, file = save.path, grep = "grep";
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
  const dm::Ls lang = benchTable();
  const std::string heroKey = dm::searchKey(lang, 2);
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
    add("FindpersonKeyAbsent", findpersonAbsent);
    add("FindmoneyMarkerAbsent", findmoneyAbsent);
    add("ValueSearchAbsent", valueSearchAbsent);
    add("GrepHeroKey", grepCount, heroKey);
    add("GrepMoneyMarker", grepCount, lang.marker[1]);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
