// dunmarrow-save under what a shell can set around it: output into a pipe
// whose reader has gone, a limit of the size of files. Each run ends with
// its report and its documented status, never by a signal, and leaves no
// file half written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/editor_command.h"
#include "support/fixtures.h"
#include "support/sanitizers.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// How a run ended: its wait status and what it wrote on standard error.
struct Ended {
  int status = 0;
  std::string err;
  bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// One limit of the run, as setrlimit takes it.
struct Limit {
  int resource;
  rlim_t value;
};

// The program with the arguments, its standard output going to out, its
// limits set just before it starts; SIGPIPE and SIGXFSZ take their default
// actions, whatever the test's own process does with them.
Ended runProgram(const std::string& program, const std::vector<std::string>& args, int out,
                 const std::vector<Limit>& limits) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    for (const Limit& limit : limits) {
      const rlimit value{limit.value, limit.value};
      if (::setrlimit(limit.resource, &value) != 0) ::_exit(126);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Ended ended;
  ::waitpid(pid, &ended.status, 0);
  const Bytes err = test::readFile("err.txt");
  ended.err.assign(err.begin(), err.end());
  fs::remove("err.txt");
  return ended;
}

Ended runTool(const std::vector<std::string>& args, int out,
              const std::vector<Limit>& limits = {}) {
  return runProgram(test::saveToolPath(), args, out, limits);
}

// Runs a program under limits of the address space from the lowest at which
// the loader can map it and its libraries (below that, 127) up a few KiB at
// a time, until it has done its work (status 0) eight times; check sees
// every run that started, with the limit it ran under.
void stepUpTheAddressSpace(const std::function<Ended(rlim_t)>& run,
                           const std::function<void(rlim_t, const Ended&)>& check) {
  constexpr rlim_t kCoarse = rlim_t{256} << 10;
  constexpr rlim_t kMost = rlim_t{1} << 30;
  // Below this the kernel cannot even map the loader.
  rlim_t limit = rlim_t{2} << 20;
  while (limit < kMost && run(limit + kCoarse).exited(127)) limit += kCoarse;
  int done = 0;
  for (; done < 8 && limit < kMost; limit += rlim_t{4} << 10) {
    const Ended ended = run(limit);
    SCOPED_TRACE(testing::Message() << "under " << limit / 1024 << " KiB: " << ended.err);
    ASSERT_TRUE(WIFEXITED(ended.status)) << ended.status;
    if (ended.exited(0)) ++done;
    if (!ended.exited(127)) check(limit, ended);
  }
  EXPECT_EQ(done, 8) << "up to " << limit / 1024 << " KiB";
}

class ResourceLimitTest : public ::testing::Test {
 protected:
  ResourceLimitTest() {
    for (const auto& entry : fs::directory_iterator(test::buildDir() / "demo")) {
      fs::copy_file(entry.path(), entry.path().filename());
    }
  }
  test::ScratchDir dir_;
};

// The reader of the output has gone (a pager quit, head had its lines):
// the write that fails is reported as any other, with the status of a
// failed output, and a save the run wrote stays written.
TEST_F(ResourceLimitTest, OutputIntoAPipeWithoutReaderIsAWriteError) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"set", "1", "1", "life=99"}, 1},
      {{"--json", "heroes", "1"}, 1},
      {{"diff", "save0.sav", "save1.sav"}, 2},
  };
  const Bytes original = test::readFile("save0.sav");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::close(pipe[0]);
    const Ended ended = runTool(c.args, pipe[1]);
    ::close(pipe[1]);
    EXPECT_TRUE(ended.exited(c.status)) << ended.status;
    EXPECT_EQ(ended.err, "dunmarrow-save: write error: Broken pipe\n");
  }
  EXPECT_NE(test::readFile("save0.sav"), original);
}

// Under a limit of the size of files (ulimit -f) that the backup, or the
// bytes of the hero, do not fit, the run reports the file too large, writes
// nothing, and leaves no temporary file.
TEST_F(ResourceLimitTest, AFileSizeLimitStopsAWriteBeforeItsFirstByte) {
  std::ofstream("edit.json") << R"({"hero": 1, "values": {"life": 98}})";
  const int shown = ::open("shown.json", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_TRUE(runTool({"--json", "show", "1", "1"}, shown).exited(0));
  ::close(shown);
  const Bytes json = test::readFile("shown.json");
  const auto base = nlohmann::json::parse(json.begin(), json.end())["base"].get<rlim_t>();
  const std::string backup = "cannot back up save0.sav to save0.sav.bak: File too large";
  const std::string write = "cannot write save0.sav: File too large";
  const struct {
    std::vector<std::string> args;
    rlim_t limit;
    std::string message;
  } cases[] = {
      {{"set", "1", "1", "life=98", "--backup"}, 10240, backup},
      {{"money", "1", "--set", "7", "--backup"}, 10240, backup},
      {{"apply", "1", "edit.json", "--backup"}, 10240, backup},
      {{"set", "1", "1", "life=98", "--no-backup"}, 10240, write},
      // Between the life (+61) and the current life (+109) of the hero.
      {{"set", "1", "1", "life=98", "--no-backup"}, base + 80, write},
  };
  const Bytes original = test::readFile("save0.sav");
  const int output = ::open("/dev/null", O_WRONLY);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back() + " under " + std::to_string(c.limit));
    const Ended ended = runTool(c.args, output, {{RLIMIT_FSIZE, c.limit}});
    EXPECT_TRUE(ended.exited(1)) << ended.status;
    EXPECT_TRUE(ended.err.starts_with("dunmarrow-save: " + c.message)) << ended.err;
    EXPECT_NE(ended.err.find("; nothing was written"), std::string::npos) << ended.err;
    EXPECT_EQ(test::readFile("save0.sav"), original);
    EXPECT_FALSE(fs::exists("save0.sav.bak"));
    EXPECT_EQ(test::backupTemporaries(), std::vector<std::string>{});
  }
  ::close(output);
  // Output to a file that the limit keeps short.
  const int file = ::open("heroes.json", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const Ended ended = runTool({"--json", "heroes", "1"}, file, {{RLIMIT_FSIZE, 100}});
  ::close(file);
  EXPECT_TRUE(ended.exited(1)) << ended.status;
  EXPECT_EQ(ended.err, "dunmarrow-save: write error: File too large\n");
}

// Under a limit of the address space (ulimit -v), from the lowest at which
// a program starts up to those it has all it needs under: every run ends
// with its work done or with a report that names what failed, with the
// save untouched and no temporary file left; none ends in std::terminate or
// by a signal.
TEST_F(ResourceLimitTest, UnderAnyAddressSpaceLimitARunEndsWithItsReport) {
  if (test::kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer takes an address space of its own";
  const Bytes original = test::readFile("save0.sav");
  const int output = ::open("/dev/null", O_WRONLY);
  // A document whose reading takes memory of its own.
  std::ofstream("edit.json") << R"({"hero": 1, "values": {"life": 77}, "name": ")"
                             << std::string(std::size_t{128} << 10, 'a') << "\"}";
  int outOfMemory = 0;
  int noBackup = 0;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "1", "1", "life=77", "--backup"},
        std::vector<std::string>{"apply", "1", "edit.json", "--backup"}}) {
    stepUpTheAddressSpace(
        [&](rlim_t limit) {
          test::writeFile("save0.sav", original);
          fs::remove("save0.sav.bak");
          return runTool(args, output, {{RLIMIT_AS, limit}});
        },
        [&](rlim_t, const Ended& ended) {
          EXPECT_EQ(test::backupTemporaries(), std::vector<std::string>{});
          if (ended.exited(0)) {
            EXPECT_EQ(test::readFile("save0.sav.bak"), original);
            return;
          }
          EXPECT_TRUE(ended.exited(1));
          EXPECT_EQ(test::readFile("save0.sav"), original);
          EXPECT_FALSE(fs::exists("save0.sav.bak"));
          if (ended.err == "dunmarrow-save: out of memory; nothing was written\n") {
            ++outOfMemory;
            return;
          }
          EXPECT_TRUE(ended.err.starts_with(
              "dunmarrow-save: cannot back up save0.sav to save0.sav.bak: Cannot allocate memory"));
          EXPECT_TRUE(ended.err.ends_with("; nothing was written\n"));
          ++noBackup;
        });
  }
  // The steps went through runs that fail early and runs without the backup.
  EXPECT_GT(outOfMemory, 0);
  EXPECT_GT(noBackup, 0);
  // The editor, up to its help (the terminal has limits of its own).
  int editorOutOfMemory = 0;
  stepUpTheAddressSpace(
      [&](rlim_t limit) {
        return runProgram(test::editorPath(), {"--help"}, output, {{RLIMIT_AS, limit}});
      },
      [&](rlim_t, const Ended& ended) {
        if (ended.exited(0)) return;
        EXPECT_TRUE(ended.exited(1));
        EXPECT_TRUE(ended.err.starts_with("dunmarrow-ce: out of memory")) << ended.err;
        ++editorOutOfMemory;
      });
  ::close(output);
  std::printf(
      "address space limits: set and apply --backup %d times out of memory early, %d times "
      "without memory for the backup; the editor's help %d times out of memory\n",
      outOfMemory, noBackup, editorOutOfMemory);
}

}  // namespace
}  // namespace dm
