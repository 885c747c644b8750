// How long an upgrade executable with a 1 MB firmware takes to show its window, against a bare
// Qt Widgets main window (bench_bare_window) and a bare window of the same shape (menu bar
// with its titles, toolbar, status bar with a text, empty list view: bench_bare_window
// --shaped), all on the same display; the goal is held against the second. The upgrade executable is
// built in a temporary folder with zefra-cli from a generated S-record image; then the two
// programs are started in turn, a warm-up start of each first and not counted, and for every
// start this X client takes the time from the spawn to the first Expose event of the
// program's top-level window (the one whose _NET_WM_PID is the child's), in the same way for
// both. Each program is killed once its window is exposed. Both see the same environment:
// no serial ports (ZEFRA_PORTS empty) and a fresh settings folder, so that the upgrade
// executable finds nothing to ask about before its window shows.
//
// Run it on an X display with a window manager, e.g.
//   Xvfb :99 -screen 0 1280x1024x24 & DISPLAY=:99 openbox &
//   DISPLAY=:99 build/bench/bench_startup [starts of each (10)] [builder program]
// The builder program packaged is this build's zefra unless another is named (to compare
// builds).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_startup: %s\n", what.c_str());
  std::exit(1);
}

// --- Children -----------------------------------------------------------------------------

std::vector<std::string> ChildEnvironment(const fs::path& configDir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ZEFRA_PORTS=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
    env.push_back(entry);
  }
  env.push_back("ZEFRA_PORTS=");
  env.push_back("XDG_CONFIG_HOME=" + configDir.string());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Started directly, without a shell; its output goes to the log.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) Fail("cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

void RunToSuccess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const fs::path& log) {
  const pid_t pid = Spawn(argv, env, log);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(argv[0] + " " + argv[1] + " failed; see " + log.string());
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// --- The upgrade executable ---------------------------------------------------------------

// S3 records of 32 data bytes with their checksums, CR LF line ends, and an S7 end record:
// at least `bytes` of text.
void WriteFirmware(const fs::path& path, size_t bytes) {
  std::string text;
  text.reserve(bytes + 128);
  char line[96];
  for (uint32_t address = 0; text.size() < bytes; address += 32) {
    unsigned sum = 37 + (address >> 24) + ((address >> 16) & 0xFF) + ((address >> 8) & 0xFF) +
                   (address & 0xFF);
    int n = std::snprintf(line, sizeof line, "S325%08X", address);
    for (unsigned i = 0; i < 32; ++i) {
      const unsigned b = (address / 32 * 7 + i * 13) % 256;
      n += std::snprintf(line + n, sizeof line - n, "%02X", b);
      sum += b;
    }
    std::snprintf(line + n, sizeof line - n, "%02X\r\n", 0xFF - (sum & 0xFF));
    text += line;
  }
  text += "S70500000000FA\r\n";
  std::ofstream(path, std::ios::binary) << text;
}

fs::path BuildUpgradeExecutable(const fs::path& dir, const std::string& program,
                                const std::vector<std::string>& env, const fs::path& log) {
  const fs::path settings = dir / "startup.zsp";
  const fs::path upgrade = dir / "startup-upgrade";
  WriteFirmware(dir / "firmware.s37", 1 << 20);
  RunToSuccess({ZEFRA_CLI, "new", settings.string(), "--family", "veloma"}, env, log);
  RunToSuccess({ZEFRA_CLI, "set", settings.string(), "m_strFirmwareFile=firmware.s37",
                "m_strLoadModuleFile=NOFILEHERE", "m_strAtCommand1=ati3",
                "m_strResponse1=Veloma V.92"},
               env, log);
  RunToSuccess({ZEFRA_CLI, "build", settings.string(), "--program", program, "-o",
                upgrade.string()},
               env, log);
  return upgrade;
}

// --- The X side ---------------------------------------------------------------------------

class ExposeWatcher {
 public:
  ExposeWatcher() {
    m_conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_conn)) Fail("cannot reach the X display named by DISPLAY");
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
    m_pidAtom = Atom("_NET_WM_PID");
    m_wmCheckAtom = Atom("_NET_SUPPORTING_WM_CHECK");
    xcb_flush(m_conn);
  }
  ~ExposeWatcher() { xcb_disconnect(m_conn); }

  bool WindowManagerRuns() { return PropertyCardinal(m_root, m_wmCheckAtom, XCB_ATOM_WINDOW) != 0; }

  // The time the first Expose of a top-level window of `pid` arrived; nothing when none came
  // before the deadline, or when the window was already shown before it could be watched.
  std::optional<Clock::time_point> WaitForExpose(pid_t pid, Clock::time_point deadline) {
    for (;;) {
      xcb_generic_event_t* ev = xcb_poll_for_event(m_conn);
      if (!ev) {
        if (xcb_connection_has_error(m_conn)) Fail("the X connection broke");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{xcb_get_file_descriptor(m_conn), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
        continue;
      }
      const auto at = Clock::now();
      const uint8_t type = ev->response_type & 0x7F;
      std::optional<Clock::time_point> result;
      bool missed = false;
      if (type == XCB_CREATE_NOTIFY) {
        missed = !Watch(reinterpret_cast<xcb_create_notify_event_t*>(ev)->window, pid);
      } else if (type == XCB_EXPOSE) {
        const auto* e = reinterpret_cast<xcb_expose_event_t*>(ev);
        if (PropertyCardinal(e->window, m_pidAtom, XCB_ATOM_CARDINAL) == uint32_t(pid))
          result = at;
      }
      std::free(ev);
      if (missed) Fail("a window was shown before it could be watched; start a window manager");
      if (result) return result;
    }
  }

 private:
  // Asks for the new window's Expose events; false when it is the child's window and was
  // already shown by then (its first Expose is lost).
  bool Watch(xcb_window_t window, pid_t pid) {
    const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(m_conn, window, XCB_CW_EVENT_MASK, &mask);
    xcb_get_window_attributes_reply_t* attrs =
        xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, window), nullptr);
    const bool shown = attrs && attrs->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attrs);
    return !(shown && PropertyCardinal(window, m_pidAtom, XCB_ATOM_CARDINAL) == uint32_t(pid));
  }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        m_conn, xcb_intern_atom(m_conn, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!r) Fail(std::string("cannot intern the atom ") + name);
    const xcb_atom_t atom = r->atom;
    std::free(r);
    return atom;
  }

  // A 32-bit property's first value; 0 when the window or the property is missing.
  uint32_t PropertyCardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, window, property, type, 0, 1), nullptr);
    uint32_t value = 0;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
      std::memcpy(&value, xcb_get_property_value(r), 4);
    std::free(r);
    return value;
  }

  xcb_connection_t* m_conn = nullptr;
  xcb_window_t m_root = 0;
  xcb_atom_t m_pidAtom = 0;
  xcb_atom_t m_wmCheckAtom = 0;
};

// --- Measuring ----------------------------------------------------------------------------

struct Subject {
  const char* label;
  std::vector<std::string> argv;
  std::vector<double> ms;
};

double StartToExpose(ExposeWatcher& x, const Subject& s, const std::vector<std::string>& env,
                     const fs::path& log) {
  const auto start = Clock::now();
  const pid_t pid = Spawn(s.argv, env, log);
  const auto exposed = x.WaitForExpose(pid, start + std::chrono::seconds(60));
  KillAndReap(pid);
  if (!exposed) Fail(std::string(s.label) + ": no window within 60 s; see " + log.string());
  // Let the server and the machine settle before the next start.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return std::chrono::duration<double, std::milli>(*exposed - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  if (runs < 1) Fail("usage: bench_startup [starts of each program (10)] [builder program]");
  const std::string program = argc > 2 ? fs::absolute(argv[2]).string() : ZEFRA_PROGRAM;

  char pattern[] = "/tmp/zefra-startup-XXXXXX";
  if (!mkdtemp(pattern)) Fail("cannot make a temporary folder");
  const fs::path dir = pattern;
  const fs::path log = dir / "programs.log";
  fs::create_directories(dir / "config");
  const std::vector<std::string> env = ChildEnvironment(dir / "config");
  const fs::path upgrade = BuildUpgradeExecutable(dir, program, env, log);

  ExposeWatcher x;
  if (!x.WindowManagerRuns())
    std::fprintf(stderr, "bench_startup: no window manager runs on this display\n");

  std::vector<Subject> subjects = {
      {"bare Qt main window", {BARE_WINDOW_PROGRAM}, {}},
      {"bare window of its shape", {BARE_WINDOW_PROGRAM, "--shaped"}, {}},
      {"upgrade executable, 1 MB", {upgrade.string()}, {}}};
  for (Subject& s : subjects) StartToExpose(x, s, env, log);  // warm-up
  for (int i = 0; i < runs; ++i)
    for (Subject& s : subjects) s.ms.push_back(StartToExpose(x, s, env, log));

  std::printf("start to first Expose of the top-level window, %d starts each, alternating (ms)\n",
              runs);
  for (const Subject& s : subjects) {
    std::printf("  %-26s median %7.1f   min %7.1f   max %7.1f\n", s.label, Median(s.ms),
                *std::min_element(s.ms.begin(), s.ms.end()),
                *std::max_element(s.ms.begin(), s.ms.end()));
  }
  std::printf("  firmware %ju bytes, upgrade executable %ju bytes\n",
              std::uintmax_t(fs::file_size(dir / "firmware.s37")),
              std::uintmax_t(fs::file_size(upgrade)));
  std::printf("ratio upgrade executable / bare window: %.3f\n",
              Median(subjects[2].ms) / Median(subjects[0].ms));
  std::printf("ratio upgrade executable / bare window of its shape: %.3f (goal: at most 1.10)\n",
              Median(subjects[2].ms) / Median(subjects[1].ms));
  fs::remove_all(dir);
  return 0;
}
