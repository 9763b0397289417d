// SPDX-License-Identifier: LGPL-3.0-or-later
// The interactive prompt of arq, driven through a pseudo-terminal: banner,
// help, Tab completion, history kept between sessions, Ctrl-C at the prompt
// and during a long call, and the sign that a call is working.
//
// Nothing here waits a fixed time. Ctrl-C and Ctrl-D at the prompt are sent
// only once arq sleeps in read() on the terminal, every key before them
// read: libedit prints the prompt before it puts the terminal in raw mode,
// so neither the prompt nor the echo of what was typed (the terminal's own,
// until then) says that arq waits for a key. A Ctrl-C that comes while arq
// handles a key does not end the read, and one before the raw mode drops
// the keys not read yet; a Ctrl-D before it is not an end of input.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <NTL/ZZ.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "arq_version.h"

namespace {

namespace fs = std::filesystem;

// How long to wait for what should come before calling it missing: a
// bound for a hang, far beyond what a loaded machine takes.
constexpr int kWaitSeconds = 60;

class Prompt {
 public:
  // Starts arq on a new terminal with HOME set to `home`; `output`, when
  // given, takes its standard output instead of the terminal.
  bool start(const fs::path& home, const fs::path& output = fs::path()) {
    pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setenv("HOME", home.c_str(), 1);
      setenv("TERM", "xterm", 1);
      unsetenv("ARQ_PLUGIN");
      if (!output.empty()) freopen(output.c_str(), "w", stdout);
      execl(ARQ_BINARY, "arq", "--plugin", ARQ_PLUGIN_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
    return true;
  }

  ~Prompt() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  void send(const std::string& keys) { ASSERT_EQ(write(fd_, keys.data(), keys.size()), ssize_t(keys.size())); }

  // Reads until `text` appears after the previous match; false after
  // kWaitSeconds without it.
  bool waitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    for (;;) {
      size_t at = seen_.find(text, from_);
      if (at != std::string::npos) {
        from_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline || !readSome()) return false;
    }
  }

  // Waits until arq has read every key sent and sleeps reading the next
  // one: asleep, in read() on its terminal (and, with line editing, with
  // the terminal in raw mode); false after kWaitSeconds without it.
  bool waitForKeyRead() {
    const std::string proc = "/proc/" + std::to_string(pid_), reading = std::to_string(SYS_read) + " 0x0 ";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string stat, call;
      std::getline(std::ifstream(proc + "/stat"), stat);
      std::getline(std::ifstream(proc + "/syscall"), call);
      const size_t name = stat.rfind(')');  // the state follows the command's name
      const bool asleep = name != std::string::npos && stat.compare(name, 4, ") S ") == 0;
      termios mode;
      bool raw = tcgetattr(fd_, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
#ifndef ARQ_HAVE_LIBEDIT
      raw = true;  // arq reads whole lines from the terminal
#endif
      if (asleep && call.compare(0, reading.size(), reading) == 0 && raw) return true;
      if (!readSome(5)) return false;
    }
    return false;
  }

  // The exit status (128 + N for signal N), or -1 when arq has not ended
  // within kWaitSeconds.
  int exitStatus() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        ended_ = true;
        while (readSome()) {
        }
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
      readSome();
    }
    return -1;
  }

  const std::string& seen() const { return seen_; }

 private:
  // Waits up to `ms` milliseconds for output; false once the terminal is
  // closed.
  bool readSome(int ms = 100) {
    pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    seen_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool ended_ = false;
  std::string seen_;
  size_t from_ = 0;
};

class ArqPrompt : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "arq-prompt-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
  }
  void TearDown() override { fs::remove_all(home_); }

  void start(Prompt& p, const fs::path& output = fs::path()) {
    if (!p.start(home_, output)) GTEST_SKIP() << "no pseudo-terminal here";
  }

  fs::path home_;
};

int UsableCores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// A prime of 501 digits: its probable-prime test takes about a millisecond a
// round, the rounds shared among the usable cores, so the number of rounds
// sets the length of a call.
std::string BigPrime() {
  NTL::ZZ p = NTL::NextPrime(NTL::power(NTL::ZZ(10), 500));
  std::ostringstream s;
  s << p;
  return s.str();
}

TEST_F(ArqPrompt, BannerHelpCompletionCtrlCAndHistory) {
  {
    Prompt p;
    start(p);
    ASSERT_TRUE(p.waitFor("arq " ARQ_VERSION " - precision 16 digits, radians. Type help for help, quit to leave.\r\narq> "))
        << p.seen();
    p.send("help\r");
    EXPECT_TRUE(p.waitFor("Arithmetic:\r\n    Arqadd Arqsub")) << p.seen();
    // What Ctrl-C does during a call, as ALongCallShowsItIsWorkingAndTwoCtrlCQuit finds it.
    EXPECT_TRUE(p.waitFor("a call cannot be stopped: Ctrl-C twice during a call ends arq (status\r\n"
                          "130), and the precision and \"last\" are lost with it.\r\n"))
        << p.seen();
    p.send("help Arqexp\r");
    EXPECT_TRUE(p.waitFor("\r\nArqexp(xRStr As String) As String\r\n")) << p.seen();
    p.send("help ARQEXP\r");
    EXPECT_TRUE(p.waitFor("\r\nArqexp(xRStr As String) As String\r\n")) << p.seen();
    p.send("help arqexpp\r");
    EXPECT_TRUE(p.waitFor("no method arqexpp (did you mean Arqexp")) << p.seen();

    // Ctrl-C drops the line being typed and keeps the settings. These lines
    // are typed only once arq reads keys: the terminal's own echo of keys
    // typed ahead, followed by the next prompt, would pass for arq's.
    ASSERT_TRUE(p.waitFor("arq> ")) << p.seen();
    ASSERT_TRUE(p.waitForKeyRead()) << p.seen();
    p.send("ArqsetPrecision(30)\r");
    ASSERT_TRUE(p.waitFor("ArqsetPrecision(30)\r\narq> ")) << p.seen();
    ASSERT_TRUE(p.waitForKeyRead()) << p.seen();
    p.send("Arqpi(12");
    ASSERT_TRUE(p.waitFor("Arqpi(12")) << p.seen();
    ASSERT_TRUE(p.waitForKeyRead()) << p.seen();
    p.send("\x03");
    ASSERT_TRUE(p.waitFor("arq> ")) << p.seen();
    p.send("Arqpi()\r");
    EXPECT_TRUE(p.waitFor("\r\n3.14159265358979323846264338328\r\n")) << p.seen();
    p.send("Arqnope()\r");
    EXPECT_TRUE(p.waitFor("arq: stdin:")) << p.seen();
#ifdef ARQ_HAVE_LIBEDIT
    p.send("ArqisItR\t\r");
    EXPECT_TRUE(p.waitFor("True\r\n")) << p.seen();
#endif
    ASSERT_TRUE(p.waitFor("arq> ")) << p.seen();
    ASSERT_TRUE(p.waitForKeyRead()) << p.seen();
    p.send("\x04");  // Ctrl-D leaves too; the statement that failed sets the status
    EXPECT_EQ(p.exitStatus(), 2) << p.seen();
    EXPECT_EQ(p.seen().find("Arqpi(12Arqpi"), std::string::npos) << p.seen();
  }
#ifdef ARQ_HAVE_LIBEDIT
  std::ifstream history(home_ / ".arq_history");
  std::stringstream kept;
  kept << history.rdbuf();
  EXPECT_NE(kept.str().find("\nArqisItRadianMode\n"), std::string::npos) << kept.str();

  // The next session recalls the last line with the up arrow.
  Prompt p;
  start(p);
  ASSERT_TRUE(p.waitFor("arq> ")) << p.seen();
  p.send("\x1b[A\r");
  EXPECT_TRUE(p.waitFor("True\r\n")) << p.seen();
  p.send("exit\r");
  EXPECT_EQ(p.exitStatus(), 0) << p.seen();
#endif
}

TEST_F(ArqPrompt, ALongCallShowsItIsWorkingAndTwoCtrlCQuit) {
  Prompt p;
  start(p);
  ASSERT_TRUE(p.waitFor("arq> ")) << p.seen();
  p.send("ArqisItPrime(\"" + BigPrime() + "\", 1000000)\r");
  ASSERT_TRUE(p.waitFor("\r(working: 1 s)")) << p.seen();
  p.send("\x03");
  EXPECT_TRUE(p.waitFor("arq: the call is still running; press Ctrl-C again to quit")) << p.seen();
  p.send("\x03");
  EXPECT_EQ(p.exitStatus(), 130) << p.seen();
}

// With its output in a file, arq at a terminal prints no sign of working:
// that would end up in the file. The call takes at least 1.5 s whatever the
// number of cores, past the first tick of the sign.
TEST_F(ArqPrompt, NoWorkingSignWhenTheOutputIsNotTheTerminal) {
  const fs::path output = home_ / "out.txt";
  {
    Prompt p;
    start(p, output);
    p.send("ArqisItPrime(\"" + BigPrime() + "\", " + std::to_string(1500 * UsableCores()) + ")\r");
    p.send("quit\r");
    EXPECT_EQ(p.exitStatus(), 0) << p.seen();
    EXPECT_EQ(p.seen().find("working"), std::string::npos) << p.seen();
  }
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  // The answer, on a line of its own or after the prompt (without line
  // editing the terminal, not arq, echoes what was typed).
  bool answered = false;
  for (std::string line; std::getline(text, line);)
    answered = answered || line == "1" || line == "arq> 1";
  EXPECT_TRUE(answered) << text.str();
  EXPECT_EQ(text.str().find("working"), std::string::npos) << text.str();
}

}  // namespace
#endif
