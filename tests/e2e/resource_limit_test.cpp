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

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/editor_command.h"
#include "support/fixtures.h"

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

// dunmarrow-save with the arguments, its standard output going to out, its
// limits set just before it starts; SIGPIPE and SIGXFSZ take their default
// actions, whatever the test's own process does with them.
Ended runTool(const std::vector<std::string>& args, int out,
              const std::vector<Limit>& limits = {}) {
  const std::string program = test::saveToolPath();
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

// The names of the temporary files of the save's backup in the folder.
std::vector<std::string> backupTemporaries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".save0.sav.bak.")) names.push_back(name);
  }
  return names;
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
      {{"set", "1", "1", "life=98"}, 10240, write},
      // Between the life (+61) and the current life (+109) of the hero.
      {{"set", "1", "1", "life=98"}, base + 80, write},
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
    EXPECT_EQ(backupTemporaries(), std::vector<std::string>{});
  }
  ::close(output);
  // Output to a file that the limit keeps short.
  const int file = ::open("heroes.json", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const Ended ended = runTool({"--json", "heroes", "1"}, file, {{RLIMIT_FSIZE, 100}});
  ::close(file);
  EXPECT_TRUE(ended.exited(1)) << ended.status;
  EXPECT_EQ(ended.err, "dunmarrow-save: write error: File too large\n");
}

}  // namespace
}  // namespace dm
