// Ports as a user without access meets them, through zefra-cli as built: the test makes
// pseudo-terminals the user may not open and runs zefra-cli as that user (nobody, when the
// tests run as root: root may open anything).
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Processes.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");

// A pseudo-terminal whose device the test holds open on the master side.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
};

// Runs argv as the unprivileged user (when this process is root) with env added; collects
// both outputs.
RunResult RunUnprivileged(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env) {
  int out[2], err[2];
  RunResult r{-1, "", ""};
  if (pipe(out) != 0 || pipe(err) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (geteuid() == 0) {
      const struct passwd* nobody = getpwnam("nobody");
      const uid_t uid = nobody ? nobody->pw_uid : 65534;
      const gid_t gid = nobody ? nobody->pw_gid : 65534;
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(99);
    }
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(98);
  }
  close(out[1]);
  close(err[1]);
  auto drain = [](int fd) {
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
    close(fd);
    return all;
  };
  r.out = drain(out[0]);
  r.err = drain(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The group the devices are given, one the unprivileged user is not in.
std::string DeviceGroup() {
  if (getgrnam("dialout")) return "dialout";
  return "tty";
}

// Makes the device readable and writable by its owner (this user) and, when this user may
// give it away, by the group only.
void Restrict(const std::string& device, const std::string& group) {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(device.c_str(), 0, getgrnam(group.c_str())->gr_gid), 0);
    ASSERT_EQ(chmod(device.c_str(), 0660), 0);
  } else {
    ASSERT_EQ(chmod(device.c_str(), 0), 0);  // not even the owner
  }
  // Only the permission stands between the other user and the device: it opens for us.
  if (geteuid() == 0) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
}

std::vector<std::string> BaseEnv() {
  return {"PATH=/usr/bin:/bin", "HOME=/nonexistent", "XDG_CONFIG_HOME=/nonexistent"};
}

TEST(PortAccess, APortTheUserMayNotOpenIsToldOnceWithTheRemedy) {
  Pty a, b;
  const std::string group = DeviceGroup();
  Restrict(a.slave, group);
  Restrict(b.slave, group);
  const std::string remedy =
      geteuid() == 0 ? "using it needs membership of its group " + group + " (sudo usermod -aG " +
                           group + " $USER), then log in again"
                     : "the user needs read and write access to it (ask the administrator)";

  // Probed by name, the first port twice: each is named once, the remedy said once.
  RunResult r = RunUnprivileged(
      {kCli, "probe", "--port", "COM1", "--port", "COM2", "--port", "COM1"},
      [&] {
        auto env = BaseEnv();
        env.push_back("ZEFRA_PORTS=COM1=" + a.slave + ",COM2=" + b.slave);
        return env;
      }());
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zefra-cli: " + a.slave + ": Permission denied; " + remedy + "\n" +
                       "zefra-cli: " + b.slave + ": Permission denied\n" +
                       "Zefra: No modems found on system, Check power and cables\n");

  // The whole probe (COM1 to COM65) says it as well: the port exists.
  auto env = BaseEnv();
  env.push_back("ZEFRA_PORTS=COM3=" + a.slave);
  r = RunUnprivileged({kCli, "probe"}, env);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("zefra-cli: " + a.slave + ": Permission denied; " + remedy + "\n"),
            std::string::npos)
      << r.err;

  // zefra-cli ports tells the user the same.
  r = RunUnprivileged({kCli, "ports", "--json"}, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json ports = nlohmann::json::parse(r.out);
  bool seen = false;
  for (const auto& p : ports) {
    if (p["port"] != "COM3") continue;
    seen = true;
    EXPECT_EQ(p["device"], a.slave);
    EXPECT_EQ(p["present"], true);
    EXPECT_EQ(p["access"], false);
    EXPECT_EQ(p["reason"], "Permission denied");
  }
  EXPECT_TRUE(seen) << r.out;
}

}  // namespace
}  // namespace zefra::test
