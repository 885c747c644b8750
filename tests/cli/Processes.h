#pragma once
// Runs the built programs as a person would, with their own environment.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace zefra::test {

// The complete lines of a program's output, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0, nl;
  while ((nl = text.find('\n', start)) != std::string::npos) {
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

inline std::string BuiltProgram(const std::string& relative) {
  return std::string(ZEFRA_BINARY_DIR) + "/" + relative;
}

// A started program whose standard output is read through a pipe.
class Child {
 public:
  // stdinFd: the descriptor the program reads as its standard input (-1: this process's);
  // cwd: the directory it starts in (empty: this process's).
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
        int stdinFd = -1, const std::string& cwd = "") {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
      const std::string s = *e;
      if (!env.count(s.substr(0, s.find('=')))) envText.push_back(s);
    }
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Wait();
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The next line of standard output ("" at its end or after timeoutMs without one).
  std::string ReadLine(int timeoutMs = 10000) {
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      struct pollfd p {out_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return "";
      char buf[512];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return "";
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }
  // Reads standard error until it holds `text` (true) or timeoutMs pass without more (false).
  bool WaitForError(const std::string& text, int timeoutMs = 10000) {
    while (errBuffer_.find(text) == std::string::npos) {
      struct pollfd p {err_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return false;
      char buf[512];
      const ssize_t n = read(err_, buf, sizeof buf);
      if (n <= 0) return false;
      errBuffer_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  // Reads both outputs to their end and waits for the exit code.
  int Finish(std::string& out, std::string& err) {
    out = buffer_ + Drain(out_);
    err = errBuffer_ + Drain(err_);
    return Wait();
  }
  int Wait() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Stop() { Signal(SIGTERM); }
  void Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }

 private:
  static std::string Drain(int fd) {
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
    return all;
  }
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string buffer_;
  std::string errBuffer_;
};

struct RunResult {
  int exitCode;
  std::string out, err;
};

inline RunResult RunProgram(const std::vector<std::string>& argv,
                            const std::map<std::string, std::string>& env = {},
                            int stdinFd = -1, const std::string& cwd = "") {
  Child child(argv, env, stdinFd, cwd);
  RunResult r{};
  r.exitCode = child.Finish(r.out, r.err);
  return r;
}

}  // namespace zefra::test
