// zefra-cli against many simulated modems at once, each case against its one-port twin:
//  (a) probing 8 silent ports and one modem against probing one silent port (goal 1.3x);
//  (b) a whole rack upgrade of 64 modems against one of a single modem, 30 KB image at
//      115,200 bit/s (goal 1.3x), with the CPU time of zefra-cli and of the simulator (this
//      process, which serves the modems on its threads) during the 64-modem run.
// Every case runs twice back to back; the machine's load is printed with each round.
//
//   bench_scale [ROUNDS (2)]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "BenchSettings.h"
#include "ModemSimulator.h"
#include "SRecord.h"

using namespace zefra;

namespace {

constexpr size_t kImageDataBytes = 30 * 1024 * 24 / 64;  // a 30 KB file of 24-byte lines

double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string Load() {
  double avg[3] = {0, 0, 0};
  getloadavg(avg, 3);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", avg[0], avg[1], avg[2]);
  return text;
}

struct Run {
  double wall = 0, cliCpu = 0, simCpu = 0;
  int code = -1;
  bool whole = true;  // every modem that should have the image has all of it
};

// Starts the modems, runs zefra-cli with `args` and a --port for each modem, and times it.
Run Time(const std::vector<sim::ModemOptions>& modems, std::vector<std::string> args,
         const std::string& log, size_t imageBytes) {
  Run r;
  sim::ModemSimulator s;
  std::string error;
  if (!s.Start(modems, &error)) {
    std::fprintf(stderr, "simulator: %s\n", error.c_str());
    std::exit(1);
  }
  for (size_t m = 0; m < s.Count(); ++m) {
    args.push_back("--port");
    args.push_back(s.Modem(m).DevicePath());
  }
  const double cli0 = CpuSeconds(RUSAGE_CHILDREN), sim0 = CpuSeconds(RUSAGE_SELF);
  const auto t0 = std::chrono::steady_clock::now();
  r.code = bench::RunToEnd(args, log);
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.cliCpu = CpuSeconds(RUSAGE_CHILDREN) - cli0;
  r.simCpu = CpuSeconds(RUSAGE_SELF) - sim0;
  if (imageBytes) {
    for (size_t m = 0; m < s.Count(); ++m) {
      const auto notes = s.Modem(m).Notes();
      auto it = notes.find("bytes");
      if (it == notes.end() || std::stoul(it->second) != imageBytes) r.whole = false;
    }
  }
  return r;
}

sim::ModemOptions Silent() {
  sim::ModemOptions o;
  o.faults.silent = true;
  return o;
}

sim::ModemOptions Answering(const char* family, int code) {
  sim::ModemOptions o;
  o.family = family;
  o.identity = {{"ati3", FamilyProductName(code) + " 2.10"}};
  return o;
}

void Dump(const std::string& log, int code) {
  std::printf("  zefra-cli exited with %d:\n", code);
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) std::printf("  | %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string cli = (self.parent_path().parent_path() / "src/cli/zefra-cli").string();
  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("zefra-scale-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  setenv("ZEFRA_PORTS", "", 1);  // only the ports named
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

  const std::string image = sim::MakeSRecordImage(kImageDataBytes, 24, 1);
  std::ofstream(dir + "/fw.s37", std::ios::binary | std::ios::trunc) << image;
  const std::string tessin = bench::WriteSettings(dir, "tessin", kFamilyTessin, 13);
  const std::string rack = bench::WriteSettings(dir, "calvent", kFamilyCalvent, 13);
  const std::string log = dir + "/cli.log";
  std::printf("image %zu bytes; %ld cores\n", image.size(), sysconf(_SC_NPROCESSORS_ONLN));

  int failures = 0;
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d, load %s\n", round, Load().c_str());
    // (a) probing
    const std::vector<std::string> probe = {cli, "probe", "--settings", tessin};
    const Run one = Time({Silent()}, probe, log, 0);
    std::vector<sim::ModemOptions> nine(8, Silent());
    nine.push_back(Answering("tessin", kFamilyTessin));
    const Run many = Time(nine, probe, log, 0);
    if (one.code != 1 || many.code != 0) {
      ++failures;
      Dump(log, many.code);
    }
    std::printf("  probe  1 silent port              %7.2f s\n", one.wall);
    std::printf("  probe  8 silent ports + 1 modem   %7.2f s   ratio %.2f (goal at most 1.30)\n",
                many.wall, many.wall / one.wall);
    // (b) the rack
    const std::vector<std::string> upgrade = {cli, "upgrade", rack, "--yes", "--all-rack"};
    const Run single = Time({Answering("calvent", kFamilyCalvent)}, upgrade, log, image.size());
    if (single.code != 0 || !single.whole) {
      ++failures;
      Dump(log, single.code);
    }
    const Run full = Time(std::vector<sim::ModemOptions>(64, Answering("calvent", kFamilyCalvent)),
                          upgrade, log, image.size());
    if (full.code != 0 || !full.whole) {
      ++failures;
      Dump(log, full.code);
    }
    std::printf("  rack of  1 modem                   %7.2f s\n", single.wall);
    std::printf("  rack of 64 modems                  %7.2f s   ratio %.2f (goal at most 1.30)\n",
                full.wall, full.wall / single.wall);
    std::printf("  64-modem run: zefra-cli CPU %.2f s (%.0f%% of a core), simulator CPU %.2f s "
                "(%.0f%% of a core)\n",
                full.cliCpu, 100 * full.cliCpu / full.wall, full.simCpu,
                100 * full.simCpu / full.wall);
    std::fflush(stdout);
  }
  std::printf("load at the end %s\n", Load().c_str());
  std::filesystem::remove_all(dir);
  return failures ? 1 : 0;
}
