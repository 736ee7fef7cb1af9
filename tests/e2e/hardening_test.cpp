// The real editor when it is ended from outside: SIGKILL around a write,
// the ending signals on every kind of wait, and Ctrl+Z with fg.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/savefile/hero_block.h"
#include "core/text/text_table.h"
#include "e2e/tmux_terminal.h"
#include "support/editor_command.h"
#include "support/fixtures.h"
#include "support/shipped_saves.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The editor on a terminal of its own: the slave side of a fresh 80x25 pty,
// with the test on the master side. Keys and the SIGKILL then come at the
// microsecond the test chooses; tmux would add milliseconds of its own.
class PtyEditor {
 public:
  explicit PtyEditor(const std::string& program) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
    // Made before the fork, so that the child only has to exec.
    std::vector<std::string> environment = test::environmentWithNothingInstalled(
        {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"});
    const std::vector<char*> env = test::cStrings(environment);
    const char* const argv[] = {program.c_str(), nullptr};
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(master_);
      const int slave = ::dup(slave_);
      if (::login_tty(slave) == 0) {
        ::execve(program.c_str(), const_cast<char**>(argv), env.data());
      }
      ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyEditor() {
    if (pid_ > 0) kill();
    ::close(master_);
    ::close(slave_);
  }
  PtyEditor(const PtyEditor&) = delete;
  PtyEditor& operator=(const PtyEditor&) = delete;

  void send(std::string_view keys) {
    drain();
    drawnBeforeKeys_ = output_.size();
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      throw std::runtime_error("writing to the pty failed");
    }
  }
  // Until the editor has answered the keys sent last (every key the tests
  // send makes it draw) and sleeps waiting for the keyboard again, with all
  // it drew taken. False if it ended or never got there.
  bool waitIdle(std::chrono::milliseconds timeout = 10s) {
    const auto until = Clock::now() + timeout;
    int calm = 0;
    while (Clock::now() < until && calm < 3) {
      drain();
      if (!running()) return false;
      // Keys still on their way to the slave are not counted as unread:
      // only the drawing shows that they arrived.
      const bool answered = output_.size() > drawnBeforeKeys_;
      calm = answered && waitsForKeys() ? calm + 1 : 0;
      std::this_thread::sleep_for(300us);
    }
    return calm == 3;
  }
  // Takes what the editor draws for the given time, busy, to keep it exact.
  void drainFor(std::chrono::microseconds span) {
    const auto until = Clock::now() + span;
    while (Clock::now() < until) drain();
  }
  void signal(int number) { ::kill(pid_, number); }
  // SIGKILL; returns the wait status.
  int kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  // Waits for the editor to end by itself; returns the wait status.
  int wait() {
    int status = 0;
    const auto until = Clock::now() + 10s;
    while (Clock::now() < until) {
      drain();
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(1ms);
    }
    return kill();
  }
  const std::string& output() const { return output_; }

 private:
  void drain() {
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(master_, chunk, sizeof chunk)) > 0) {
      output_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  bool running() {
    int status = 0;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
  }
  std::string proc(const char* entry) {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/" + entry);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool waitsForKeys() {
    int unread = 0;
    if (::ioctl(slave_, FIONREAD, &unread) != 0 || unread != 0) return false;
    const std::string stat = proc("stat");
    const std::size_t state = stat.rfind(") ");
    return state != std::string::npos && stat.compare(state + 2, 1, "S") == 0 &&
           proc("wchan").find("poll") != std::string::npos;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::size_t drawnBeforeKeys_ = 0;
};

class HardeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(test::shippedLanguageFile(), dir_.path() / "language.dat");
    tables_ = test::languageFileOf(test::readFile("language.dat"));
  }
  Bytes heroSave(std::size_t size, std::initializer_list<std::pair<int, std::size_t>> heroes) {
    return test::heroSave(tables_.english, size, heroes);
  }
  // Every byte a write of the hero found at key may touch.
  std::set<std::size_t> blockBytes(int hero, std::size_t key) const {
    const std::size_t base = test::blockBaseAt(tables_.english, hero, key);
    std::set<std::size_t> bytes;
    for (const HeroBlockPlace& place : heroBlockPlaces()) {
      for (int k = 0; k < place.width(); ++k)
        bytes.insert(base + static_cast<std::size_t>(place.offset + k));
    }
    return bytes;
  }

  test::ScratchDir dir_;
  LanguageFile tables_;
};

// dunmarrow-save with its output thrown away and each write slowed by
// delay, reading the descriptor input (when given) as its standard input;
// the running program's id.
pid_t startSlowed(const std::vector<std::string>& args, std::chrono::microseconds delay,
                  int input = -1) {
  // The preloaded library comes before the sanitizers' runtime.
  std::vector<std::string> environment = test::environmentWithNothingInstalled(
      {std::string("LD_PRELOAD=") + DM_SLOW_WRITES,
       "DM_WRITE_DELAY_US=" + std::to_string(delay.count()),
       "ASAN_OPTIONS=verify_asan_link_order=0", "PATH=/usr/bin:/bin"});
  const std::vector<char*> env = test::cStrings(environment);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (input >= 0) ::posix_spawn_file_actions_adddup2(&actions, input, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A run of set on the original save, slowed, left to finish: what it
// writes and how long it takes, so the signals can be timed to fall in it.
struct WholeRun {
  Bytes written;
  std::chrono::microseconds takes;
};

WholeRun runWhole(const std::vector<std::string>& set, const Bytes& original,
                  std::chrono::microseconds delay) {
  test::writeFile("save0.sav", original);
  const auto started = Clock::now();
  const int status = waitFor(startSlowed(set, delay));
  const auto takes = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
  if (status != 0) throw std::runtime_error("the unbroken run failed");
  return {test::readFile("save0.sav"), takes};
}

// dunmarrow-save set --backup killed at random moments of its run, each
// write slowed so that many kills fall between two of them: the save is
// wholly as it was or wholly as written, a backup there is the whole save
// as it was, and the next run removes the temporaries that killed runs left.
TEST_F(HardeningTest, SigkillLeavesASetWholeOrUndone) {
  const Bytes original = heroSave(4000, {{1, 3000}, {2, 3300}});
  const std::vector<std::string> set = {
      test::saveToolPath(), "set", "1", "2", "life=77", "wisdom=88", "experience=5000", "--backup"};
  const auto delay = 1000us;
  const auto [written, runTakes] = runWhole(set, original, delay);
  ASSERT_EQ(written.size(), original.size());
  ASSERT_NE(written, original);

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> moment(0, runTakes.count() * 3 / 2);
  int untouched = 0;
  int whole = 0;
  std::size_t left = 0;
  for (int run = 0; run < 100; ++run) {
    test::writeFile("save0.sav", original);
    const pid_t pid = startSlowed(set, delay);
    const std::chrono::microseconds killedAfter(moment(random));
    std::this_thread::sleep_for(killedAfter);
    ::kill(pid, SIGKILL);
    waitFor(pid);
    const Bytes now = test::readFile("save0.sav");
    if (now == original) {
      ++untouched;
    } else if (now == written) {
      ++whole;
    } else {
      ADD_FAILURE() << "killed after " << killedAfter.count() << " us: the save is neither";
    }
    if (fs::exists("save0.sav.bak")) {
      EXPECT_EQ(test::readFile("save0.sav.bak"), original);
    }
    // Each run removes what the killed one before it left.
    const std::size_t temporaries = test::backupTemporaries().size();
    EXPECT_LE(temporaries, 1u);
    left += temporaries;
  }
  test::writeFile("save0.sav", original);
  ASSERT_EQ(waitFor(startSlowed(set, 0us)), 0);
  EXPECT_EQ(test::backupTemporaries(), std::vector<std::string>{});
  // The moments must have caught the save both before and after the write.
  EXPECT_GT(untouched, 5);
  EXPECT_GT(whole, 5);
  std::printf(
      "100 kills, a run taking %lld us: %d before the write, %d after it, "
      "%zu temporaries left, each removed by the next run\n",
      static_cast<long long>(runTakes.count()), untouched, whole, left);
}

// SIGINT, SIGTERM and SIGHUP at random moments of dunmarrow-save set
// --backup, each write slowed: a write begun is finished and then the
// program ends with 128 + n; outside a write it ends at once with that
// status. The save is always wholly as it was or as written, and no
// temporary of the backup is left.
TEST_F(HardeningTest, EndingSignalsLetAWriteFinishThenExitWith128PlusN) {
  const Bytes original = heroSave(4000, {{1, 3000}, {2, 3300}});
  const std::vector<std::string> set = {
      test::saveToolPath(), "set", "1", "2", "life=77", "wisdom=88", "experience=5000", "--backup"};
  const auto delay = 3000us;
  const auto [written, runTakes] = runWhole(set, original, delay);
  ASSERT_NE(written, original);

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> moment(0, runTakes.count() * 3 / 2);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  int finishedThenEnded = 0;
  int endedBefore = 0;
  for (int run = 0; run < 60; ++run) {
    const int signal = signals[run % 3];
    test::writeFile("save0.sav", original);
    std::filesystem::remove("save0.sav.bak");
    const pid_t pid = startSlowed(set, delay);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, signal);
    const int status = waitFor(pid);
    SCOPED_TRACE(testing::Message() << "run " << run << ", signal " << signal);
    const Bytes now = test::readFile("save0.sav");
    // Only a signal that comes before the program has set up its handlers
    // may end it by itself, and then nothing is written.
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(now, original) << "ended by the signal itself in the middle of its run";
      ++endedBefore;
      continue;
    }
    const int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == 0 || code == 128 + signal) << code;
    EXPECT_TRUE(now == original || now == written) << "the save is neither";
    EXPECT_EQ(test::backupTemporaries(), std::vector<std::string>{});
    if (code == 128 + signal && now == written) ++finishedThenEnded;
    if (code == 128 + signal && now == original) ++endedBefore;
  }
  // The moments must have caught the program in its write.
  EXPECT_GT(finishedThenEnded, 2);
  std::printf("60 signals: %d writes finished first, %d runs ended before their write\n",
              finishedThenEnded, endedBefore);
}

// Outside a write the signal ends the program at once: here while it waits
// for a document on standard input that never comes.
TEST_F(HardeningTest, AnEndingSignalOutsideAWriteEndsAtOnceWith128PlusN) {
  test::writeFile("save0.sav", heroSave(4000, {{1, 3000}}));
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const pid_t pid = startSlowed({test::saveToolPath(), "apply", "1", "-"}, 0us, input[0]);
    ::close(input[0]);
    std::this_thread::sleep_for(300ms);
    ::kill(pid, signal);
    const int status = waitFor(pid);
    ::close(input[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
        << signal << ": " << status;
  }
}

// dunmarrow-save apply of a document that edits two heroes, ended at random
// moments by SIGTERM and killed by SIGKILL, each write slowed: the document
// is one write, so the save is wholly as it was or wholly as the document
// makes it, never with one hero written and the other not.
TEST_F(HardeningTest, AnApplyIsWrittenWholeOrNotAtAll) {
  const Bytes original = heroSave(4000, {{1, 3000}, {2, 3300}});
  std::ofstream("edit.json") << R"({"heroes": [
      {"hero": 1, "values": {"life": 77, "wisdom": 88}},
      {"hero": 2, "values": {"life": 66, "experience": 5000}}]})";
  const std::vector<std::string> apply = {test::saveToolPath(), "apply", "1", "edit.json",
                                          "--backup"};
  const auto delay = 3000us;
  const auto [written, runTakes] = runWhole(apply, original, delay);
  ASSERT_NE(written, original);

  // Every other moment in the first millisecond, while the program starts,
  // so that both sides of the write are caught however long it takes (its
  // flushes take most of the run).
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> early(0, 1000);
  std::uniform_int_distribution<long long> anytime(0, runTakes.count() * 3 / 2);
  for (const auto& [signal, runs] : {std::pair{SIGTERM, 40}, std::pair{SIGKILL, 100}}) {
    int before = 0;
    int after = 0;
    int half = 0;
    for (int run = 0; run < runs; ++run) {
      test::writeFile("save0.sav", original);
      fs::remove("save0.sav.bak");
      const pid_t pid = startSlowed(apply, delay);
      const std::chrono::microseconds signalledAfter(run % 2 == 0 ? early(random)
                                                                  : anytime(random));
      std::this_thread::sleep_for(signalledAfter);
      ::kill(pid, signal);
      const int status = waitFor(pid);
      SCOPED_TRACE(testing::Message()
                   << strsignal(signal) << " after " << signalledAfter.count() << " us");
      const Bytes now = test::readFile("save0.sav");
      ++(now == original ? before : now == written ? after : half);
      if (signal == SIGTERM && WIFEXITED(status)) {
        EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128 + SIGTERM) << status;
        EXPECT_EQ(test::backupTemporaries(), std::vector<std::string>{});
      } else if (signal == SIGTERM) {
        // Only before the handlers are in place, when nothing is written.
        EXPECT_EQ(now, original);
      }
    }
    EXPECT_EQ(half, 0) << strsignal(signal);
    // The moments must have caught the save both before and after the write.
    EXPECT_GT(before, 2) << strsignal(signal);
    EXPECT_GT(after, 2) << strsignal(signal);
    std::printf(
        "%d times %s in an apply of two heroes taking %lld us: %d before its write, %d "
        "after it, %d with one hero written\n",
        runs, strsignal(signal), static_cast<long long>(runTakes.count()), before, after, half);
  }
}

// When a signal comes, relative to the Enter that writes the hero.
struct Moment {
  enum Kind { kBeforeEnter, kAfterEnter, kBackAtTheMenu } kind;
  std::chrono::microseconds delay{0};
};

std::string describe(const Moment& moment) {
  switch (moment.kind) {
    case Moment::kBeforeEnter:
      return "before the Enter";
    case Moment::kAfterEnter:
      return std::to_string(moment.delay.count()) + " us after the Enter";
    case Moment::kBackAtTheMenu:
      return "back at the hero menu";
  }
  return {};
}

// A few moments before and after, and delays spread from 0 to span, dense
// near 0 where the write happens (some hundred microseconds after the key).
std::vector<Moment> momentsAround(int delays, std::chrono::microseconds span) {
  std::vector<Moment> moments;
  for (int k = 0; k < 10; ++k) moments.push_back({Moment::kBeforeEnter});
  for (long long k = 0; k < delays; ++k) {
    moments.push_back(
        {Moment::kAfterEnter, std::chrono::microseconds(k * k * span.count() / delays / delays)});
  }
  for (int k = 0; k < 10; ++k) moments.push_back({Moment::kBackAtTheMenu});
  return moments;
}

// What a signal at a moment around the write leaves in the save.
class HardeningWriteTest : public HardeningTest {
 protected:
  void SetUp() override {
    HardeningTest::SetUp();
    original_ = heroSave(4000, {{1, 3000}, {2, 3300}});
    // One run to its end gives the save as a finished write leaves it.
    test::writeFile("save0.sav", original_);
    PtyEditor editor(test::editorPath());
    ASSERT_TRUE(toTheEnter(editor));
    editor.send("\r");
    ASSERT_TRUE(editor.waitIdle());
    editor.send("\x1b");
    const int status = editor.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    written_ = test::readFile("save0.sav");
    const std::size_t base = test::blockBaseAt(tables_.english, 2, 3300);
    ASSERT_EQ(written_.size(), original_.size());
    ASSERT_EQ(written_[base + 61], 77);
    ASSERT_EQ(written_[base + 65], 88);
    ASSERT_EQ(written_[base + 113], 88);  // current wisdom, the last place this edit writes
  }
  // Hero 2's editor, life 77, wisdom 88 and experience 5000 (which moves
  // the level and the points too), up to the Enter that writes them.
  static bool toTheEnter(PtyEditor& editor) {
    for (const char* keys : {"1", "a", "2", "177\r", "288\r", "E5000\r"}) {
      if (!editor.waitIdle()) {
        ADD_FAILURE() << "before " << test::shellQuote(keys) << "\n" << editor.output();
        return false;
      }
      editor.send(keys);
    }
    return editor.waitIdle();
  }
  // Runs the editor up to the moment and sends the signal there; returns
  // the wait status.
  static int signalAt(const Moment& moment, int signal) {
    PtyEditor editor(test::editorPath());
    if (!toTheEnter(editor)) return -1;
    if (moment.kind != Moment::kBeforeEnter) editor.send("\r");
    if (moment.kind == Moment::kAfterEnter) editor.drainFor(moment.delay);
    if (moment.kind == Moment::kBackAtTheMenu && !editor.waitIdle()) return -1;
    if (signal == SIGKILL) return editor.kill();
    editor.signal(signal);
    return editor.wait();
  }
  // Whether the save is as before the write, after it, or in between.
  enum class Outcome { kUntouched, kWritten, kPartial };
  Outcome outcome(const Bytes& now) const {
    if (now == original_) return Outcome::kUntouched;
    return now == written_ ? Outcome::kWritten : Outcome::kPartial;
  }

  // Before the Enter nothing is written; back at the menu all is.
  static void expectAsTheMomentSays(const Moment& moment, Outcome got) {
    if (moment.kind == Moment::kBeforeEnter) {
      EXPECT_EQ(got, Outcome::kUntouched);
    } else if (moment.kind == Moment::kBackAtTheMenu) {
      EXPECT_EQ(got, Outcome::kWritten);
    }
  }

  Bytes original_;
  Bytes written_;
};

TEST_F(HardeningWriteTest, SigkillLeavesTheSaveAsItWasOrAsWritten) {
  const std::set<std::size_t> mayChange = blockBytes(2, 3300);
  const std::vector<Moment> moments = momentsAround(240, 4ms);
  int counts[3] = {};
  const auto started = Clock::now();
  for (const Moment& moment : moments) {
    SCOPED_TRACE(describe(moment));
    test::writeFile("save0.sav", original_);
    const int status = signalAt(moment, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const Bytes now = test::readFile("save0.sav");
    ASSERT_EQ(now.size(), original_.size());
    for (std::size_t k = 0; k < now.size(); ++k) {
      // A byte is as it was or as the write puts it, and only in the block.
      if (now[k] != original_[k] && (now[k] != written_[k] || !mayChange.contains(k))) {
        ADD_FAILURE() << "byte " << k << " is " << int{now[k]};
      }
    }
    const Outcome got = outcome(now);
    ++counts[static_cast<int>(got)];
    // The hero goes to the disk in one write.
    EXPECT_NE(got, Outcome::kPartial);
    expectAsTheMomentSays(moment, got);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  // The spread must have caught the save both before and after the write.
  EXPECT_GT(counts[0], 10);
  EXPECT_GT(counts[1], 10);
  std::printf("%zu kills in %lld ms: %d before the write, %d after it, %d inside it\n",
              moments.size(), static_cast<long long>(took.count()), counts[0], counts[1],
              counts[2]);
}

TEST_F(HardeningWriteTest, EndingSignalsWaitForTheWriteToFinish) {
  // The editor acts on these only between two operations on the save: a
  // write is done whole or not begun.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    int counts[3] = {};
    for (const Moment& moment : momentsAround(60, 1ms)) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " " + describe(moment));
      test::writeFile("save0.sav", original_);
      const int status = signalAt(moment, signal);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << status;
      const Outcome got = outcome(test::readFile("save0.sav"));
      ++counts[static_cast<int>(got)];
      EXPECT_NE(got, Outcome::kPartial);
      expectAsTheMomentSays(moment, got);
    }
    std::printf("%s: %d before the write, %d after it\n", strsignal(signal), counts[0], counts[1]);
  }
}

// Where the editor is when a signal comes.
enum class Waiting { kHeroMenu, kLineInput, kLongSearch };

const char* describe(Waiting where) {
  switch (where) {
    case Waiting::kHeroMenu:
      return "the hero menu";
    case Waiting::kLineInput:
      return "the line input";
    case Waiting::kLongSearch:
      return "the lead hero scan";
  }
  return "";
}

class HardeningTerminalTest : public HardeningTest {
 protected:
  void SetUp() override {
    HardeningTest::SetUp();
    test::writeFile("save0.sav", heroSave(4000, {{1, 3000}, {2, 3300}}));
    // Slot 2: nearly 2 GB without the key, so that the scan runs to the
    // file's start; sparse, so it costs no disk.
    Bytes header(40, 0);
    test::putTitle(header, "Big");
    test::writeFile("save1.sav", header);
    fs::resize_file("save1.sav", 1'900'000'000);
  }
  // Starts the editor in a shell that reports its exit status and the
  // terminal modes before and after.
  static void start(test::TmuxTerminal& term) {
    term.run("stty -g > modes.before; " + test::shellQuote(test::editorPath()) +
             "; status=$?; stty -g > modes.after; echo EXIT=$status");
  }
  // Leads the editor to the wait; a fatal failure, with the pane, when it
  // does not get there.
  void reach(test::TmuxTerminal& term, Waiting where) {
    ASSERT_TRUE(term.waitForText("1. English version")) << term.capture();
    term.type("1");
    ASSERT_TRUE(term.waitForText("A : Keep1")) << term.capture();
    if (where == Waiting::kLongSearch) {
      term.type("q");
      ASSERT_TRUE(
          term.waitForText(tables_.english.heroNames[0] + tables_.english.heroSearchProgress))
          << term.capture();
      return;
    }
    term.type("a");
    ASSERT_TRUE(term.waitForText("M. " + tables_.english.moneyEntry)) << term.capture();
    if (where == Waiting::kHeroMenu) return;
    term.type("2");
    ASSERT_TRUE(term.waitForText(tables_.english.editorHeading + tables_.english.heroNames[1]))
        << term.capture();
    term.type("1");
    ASSERT_TRUE(term.waitForText(test::trimmed(tables_.english.parameterPrompts[0])))
        << term.capture();
  }
  // The terminal as the shell had it: modes, cursor, normal screen, and
  // what the shell printed since in its default colours.
  static void expectTerminalBack(test::TmuxTerminal& term, const std::string& shellText) {
    EXPECT_EQ(test::readFile("modes.before"), test::readFile("modes.after"));
    EXPECT_TRUE(term.cursorVisible());
    EXPECT_FALSE(term.alternateScreen());
    const test::TextStyle style = term.style(shellText);
    EXPECT_TRUE(style.plain()) << "fg " << style.fg << " bg " << style.bg << "\n"
                               << term.capture(true);
  }
};

TEST_F(HardeningTerminalTest, EndingSignalsOnEveryWaitRestoreTheTerminal) {
  const struct {
    int signal;
    const char* status;
  } signals[] = {{SIGINT, "EXIT=130"}, {SIGTERM, "EXIT=143"}, {SIGHUP, "EXIT=129"}};
  for (const Waiting where : {Waiting::kHeroMenu, Waiting::kLineInput, Waiting::kLongSearch}) {
    for (const auto& c : signals) {
      SCOPED_TRACE(std::string(strsignal(c.signal)) + " in " + describe(where));
      test::TmuxTerminal term(dir_.path());
      start(term);
      reach(term, where);
      if (HasFatalFailure()) return;
      const int pid = term.childPid("dunmarrow-ce");
      ASSERT_GT(pid, 0);
      ::kill(pid, c.signal);
      ASSERT_TRUE(term.waitForText(c.status)) << term.capture();
      expectTerminalBack(term, c.status);
    }
  }
}

// The screen shown now is before again, character by character, colours included.
void expectRedrawn(test::TmuxTerminal& term, const std::string& before,
                   const std::string& beforeStyles) {
  ASSERT_TRUE(term.waitFor([&](const std::string& shown) { return shown == before; }))
      << term.capture() << "\nwanted\n"
      << before;
  const std::string styles = term.capture(true);
  EXPECT_EQ(test::visibleCells(styles), test::visibleCells(beforeStyles)) << styles << "\nwanted\n"
                                                                          << beforeStyles;
}

TEST_F(HardeningTerminalTest, CtrlZGivesTheShellItsTerminalAndFgBringsTheScreenBack) {
  for (const Waiting where : {Waiting::kHeroMenu, Waiting::kLineInput, Waiting::kLongSearch}) {
    SCOPED_TRACE(describe(where));
    test::TmuxTerminal term(dir_.path());
    term.run("stty -g > modes.before; " + test::shellQuote(test::editorPath()));
    reach(term, where);
    if (HasFatalFailure()) return;
    if (where == Waiting::kLineInput) {
      term.type("12");
      ASSERT_TRUE(term.waitForText(tables_.english.parameterPrompts[0] + "12")) << term.capture();
    }
    const std::string screen = term.capture();
    const std::string screenStyles = term.capture(true);

    term.key("C-z");
    ASSERT_TRUE(term.waitForText("Stopped")) << term.capture();
    // The output differs from the line typed, so it shows the line ran.
    term.run("stty -g > modes.after; echo SHELL\"\"-AGAIN");
    ASSERT_TRUE(term.waitForText("SHELL-AGAIN")) << term.capture();
    expectTerminalBack(term, "SHELL-AGAIN");

    term.run("fg; status=$?; stty -g > modes.after; echo EXIT=$status");
    switch (where) {
      case Waiting::kHeroMenu:
        expectRedrawn(term, screen, screenStyles);
        break;
      case Waiting::kLineInput:
        // The line typed so far is back and goes on.
        expectRedrawn(term, screen, screenStyles);
        term.type("3");
        term.key("Enter");
        ASSERT_TRUE(term.waitForText("\u2502 123")) << term.capture();
        term.key("Escape");
        break;
      case Waiting::kLongSearch:
        break;  // the scan goes on to its end
    }
    ASSERT_TRUE(term.waitForText("M. " + tables_.english.moneyEntry, std::chrono::seconds(30)))
        << term.capture();
    term.key("Escape");
    ASSERT_TRUE(term.waitForText("EXIT=0")) << term.capture();
    expectTerminalBack(term, "EXIT=0");
  }
}

TEST_F(HardeningTerminalTest, EndingSignalsReachAStoppedEditor) {
  const struct {
    const char* signal;
    const char* status;
  } cases[] = {{"TERM", "Exit 143"}, {"HUP", "Exit 129"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    test::TmuxTerminal term(dir_.path());
    term.run("stty -g > modes.before; " + test::shellQuote(test::editorPath()));
    reach(term, Waiting::kHeroMenu);
    if (HasFatalFailure()) return;
    term.key("C-z");
    ASSERT_TRUE(term.waitForText("Stopped")) << term.capture();
    // The shell continues the job after the signal so that it can end, and
    // reports how it ended, at a moment of its own choosing.
    term.run(std::string("kill -") + c.signal +
             " %1; for n in $(seq 100); do kill -0 %1 2>/dev/null || break; sleep 0.1; done; "
             "stty -g > modes.after; jobs; echo CHECKED\"\"-JOBS");
    ASSERT_TRUE(term.waitForText("CHECKED-JOBS")) << term.capture();
    EXPECT_NE(term.capture().find(c.status), std::string::npos) << term.capture();
    expectTerminalBack(term, c.status);
  }
}

}  // namespace
}  // namespace dm
