// Whole zefra-cli upgrades against modems that read the line at its rate (the simulator's
// paced mode): per family and rate, the time the modem took to receive the image against
// what the line allows, max(wire time, lines x the pause the modem is promised).
//
//   bench_wire [SCALE [TEXT]]   SCALE (default 1) divides the image sizes, for a quick look;
//                               TEXT runs only the cases whose label holds it.
#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "BenchSettings.h"
#include "DownloadDialogue.h"
#include "ModemSimulator.h"
#include "SRecord.h"
#include "package/RecordDefaults.h"

using namespace zefra;

namespace {

struct Case {
  const char* label;
  const char* family;
  int code;
  int modems;
  size_t bytes;     // image size, full scale
  size_t perLine;   // data bytes a line
  int baudIndex;    // 13: 115,200; 9: 19,200
  uint32_t rate;
  uint32_t pauseMs;
};

// A modem that takes everything after "AT+SINK" as the image, for the bare writer: no
// family's dialogue, only the line.
class SinkDialogue : public sim::DownloadDialogue {
 public:
  using DownloadDialogue::DownloadDialogue;

 protected:
  bool OnFamilyCommand(sim::ModemLine& line, const std::string& command) override {
    if (command != "at+sink") return false;
    line.Answer("OK");
    BeginImage(line);
    return true;
  }
  void OnLine(sim::ModemLine& line, const std::string& text) override {
    if (TakeImageLine(line, text) != Taken::End) return;
    EndImage(line);
    Done(line, true);
  }
};

speed_t Speed(uint32_t rate) { return rate == 19200 ? B19200 : B115200; }

// The ceiling: a plain program that writes each line to every port and sleeps the pause.
bool RunBareWriter(const Case& c, sim::ModemSimulator& s, const std::string& image) {
  std::vector<int> fds;
  bool ok = true;
  for (int m = 0; m < c.modems && ok; ++m) {
    const int fd = ::open(s.Modem(m).DevicePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    fds.push_back(fd);
    termios t{};
    ok = ::tcgetattr(fd, &t) == 0;
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, Speed(c.rate));
    ok = ok && ::tcsetattr(fd, TCSANOW, &t) == 0 && ::write(fd, "AT+SINK\r", 8) == 8 &&
         s.Modem(m).WaitForCommand("at+sink", 5000);
  }
  ::usleep(100 * 1000);  // the answers go by
  for (int fd : fds) ::tcflush(fd, TCIFLUSH);
  const timespec pause{0, static_cast<long>(c.pauseMs) * 1000000};
  for (size_t at = 0; ok && at < image.size();) {
    const size_t end = image.find('\n', at);
    const size_t n = (end == std::string::npos ? image.size() : end + 1) - at;
    for (int fd : fds) {
      for (size_t done = 0; ok && done < n;) {
        const ssize_t w = ::write(fd, image.data() + at + done, n - done);
        ok = w > 0;
        done += ok ? static_cast<size_t>(w) : 0;
      }
    }
    at += n;
    if (c.pauseMs) ::nanosleep(&pause, nullptr);
  }
  for (int m = 0; m < c.modems; ++m) ok = ok && s.Modem(m).WaitForNote("ended-ns", 30000);
  for (int fd : fds) ::close(fd);
  return ok;
}

long long NoteNs(const std::map<std::string, std::string>& notes, const char* key) {
  auto it = notes.find(key);
  return it == notes.end() ? 0 : std::stoll(it->second);
}


// From the first image line the modems noted to the last, plus the first line's own time on
// the wire (it had crossed before the modem noted it). False when a modem lacks the image.
bool ReceiveTime(const Case& c, sim::ModemSimulator& s, const std::string& image, double& seconds) {
  long long began = 0, ended = 0;
  bool whole = true;
  for (int m = 0; m < c.modems; ++m) {
    const auto notes = s.Modem(m).Notes();
    const long long b = NoteNs(notes, "began-ns"), e = NoteNs(notes, "ended-ns");
    if (!b || !e || !notes.count("bytes") || std::stoul(notes.at("bytes")) != image.size())
      whole = false;
    began = began ? std::min(began, b) : b;
    ended = std::max(ended, e);
  }
  const size_t firstLine = image.find('\n') + 1;
  seconds = (ended - began) / 1e9 + firstLine * 10.0 / c.rate;
  return whole;
}

// Paced modems of the case; with sink set, sinks for the bare writer.
std::vector<sim::ModemOptions> Modems(const Case& c, bool sink) {
  std::vector<sim::ModemOptions> modems(static_cast<size_t>(c.modems));
  for (auto& o : modems) {
    o.paced = true;
    o.settings["program-ms"] = "0";
    if (sink) {
      o.dialogue = [o] { return std::make_unique<SinkDialogue>(o); };
    } else {
      o.family = c.family;
      o.identity = {{"ati3", FamilyProductName(c.code) + " 2.10"}};
    }
  }
  return modems;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t scale = argc > 1 ? std::max(1ul, std::strtoul(argv[1], nullptr, 10)) : 1;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string cli = (self.parent_path().parent_path() / "src/cli/zefra-cli").string();
  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("zefra-wire-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);

  const std::vector<Case> cases = {
      {"PC Card 300 KB at 115,200", "pccard", kFamilyPcCard, 1, 300 * 1024, 32, 13, 115200, 0},
      {"Veloma 150 KB at 115,200", "veloma", kFamilyVeloma, 1, 150 * 1024, 24, 13, 115200, 10},
      {"Veloma 150 KB at 19,200", "veloma", kFamilyVeloma, 1, 150 * 1024, 24, 9, 19200, 45},
      {"rack of 3 Veloma 150 KB at 115,200", "calvent", kFamilyCalvent, 3, 150 * 1024, 24, 13,
       115200, 10},
      {"Pramond 150 KB at 19,200", "pramond", kFamilyPramond, 1, 150 * 1024, 24, 9, 19200, 0},
  };
  std::printf("%-36s %-12s %6s %8s %8s %8s %6s\n", "case", "writer", "lines", "bound s",
              "modem s", "wall s", "ratio");
  int failures = 0;
  for (const Case& c : cases) {
    if (argc > 2 && std::string(c.label).find(argv[2]) == std::string::npos) continue;
    // Lines of perLine data bytes: "S3", count, address, data, checksum, line end.
    const size_t lineCount = c.bytes / scale * c.perLine / (12 + 2 * c.perLine + 4);
    const std::string image = sim::MakeSRecordImage(lineCount, c.perLine, 1);
    std::ofstream(dir + "/fw.s37", std::ios::binary | std::ios::trunc) << image;
    const std::string settings = bench::WriteSettings(dir, c.family, c.code, c.baudIndex);
    const size_t lines = static_cast<size_t>(std::count(image.begin(), image.end(), '\n'));
    const double bound = std::max(image.size() * 10.0 / c.rate, lines * c.pauseMs / 1000.0);

    for (const bool bare : {false, true}) {
      sim::ModemSimulator s;
      std::string error;
      if (!s.Start(Modems(c, bare), &error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
      }
      int code = 0;
      const auto t0 = std::chrono::steady_clock::now();
      if (bare) {
        code = RunBareWriter(c, s, image) ? 0 : 1;
      } else {
        std::vector<std::string> args = {cli, "upgrade", settings, "--yes"};
        for (int m = 0; m < c.modems; ++m) {
          args.push_back("--port");
          args.push_back(s.Modem(m).DevicePath());
        }
        code = bench::RunToEnd(args, dir + "/upgrade.log");
      }
      const double wall =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      double modem = 0;
      const bool whole = ReceiveTime(c, s, image, modem);
      const bool failed = code != 0 || !whole;
      if (failed) ++failures;
      std::printf("%-36s %-12s %6zu %8.3f %8.3f %8.3f %6.3f%s\n", bare ? "" : c.label,
                  bare ? "bare writer" : "zefra-cli", lines, bound, modem, wall, bound / modem,
                  failed ? "  (failed)" : "");
      std::fflush(stdout);
      if (failed && !bare) {
        std::ifstream log(dir + "/upgrade.log");
        std::printf("  zefra-cli exited with %d:\n", code);
        for (std::string line; std::getline(log, line);) std::printf("  | %s\n", line.c_str());
      }
    }
  }
  std::filesystem::remove_all(dir);
  return failures ? 1 : 0;
}
