// What the marker scan of the package readers costs.
//
// 1. Files that are hard for it: 20 MB of the pattern 02 02 02 02 02 00 (a pad run and an
//    empty string every six bytes), 20 MB of pads alone, 20 MB of five pads and a string too
//    long to be a marker, and, for comparison, 20 MB of zeros. Each file is scanned for every
//    marker to its end; the best of three runs is printed.
// 2. The whole command: `zefra-cli inspect` of an upgrade executable with a 50 MB firmware
//    image (program part: this build's window program zefra), against `cat` reading the same file; both as
//    processes with their output to /dev/null, run in turns after one warm-up run each. The
//    medians and their ratio are printed; the goal is a ratio of at most 2. The same command
//    on the settings file alone shows what starting zefra-cli costs.
// Usage: bench_marker_scan [megabytes (20)] [firmware megabytes (50)] [runs (11)]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "SRecord.h"
#include "package/Archive.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

using namespace zefra;


namespace {

std::string Repeat(const std::string& unit, size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  out.resize(bytes);
  return out;
}

double ScanSeconds(const std::string& path) {
  const std::vector<std::string> sought = {CZefraDoc::kMarkerExeEnd, CZefraDoc::kMarkerZspEnd,
                                           CZefraDoc::kMarkerModuleEnd,
                                           CZefraDoc::kMarkerFirmwareEnd,
                                           CZefraDoc::kMarkerExeGood};
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    Archive ar(path, Archive::Mode::Load);
    std::string found;
    uint32_t number = 0;
    while (ScanForMarker(ar, sought, found, number) == ScanResult::Found) {
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  return best;
}

void ScanHardFiles(size_t megabytes, const std::string& dir) {
  const size_t bytes = megabytes * 1000 * 1000;
  const struct {
    const char* name;
    std::string unit;
  } files[] = {
      {"02 02 02 02 02 00", std::string("\x02\x02\x02\x02\x02\x00", 6)},
      {"02 (pads only)", std::string(1, '\x02')},
      {"02 x5, 0x40-byte string", std::string(5, '\x02') + '\x40' + std::string(0x40, 'x')},
      {"00 (zeros)", std::string(1, '\0')},
  };
  for (const auto& f : files) {
    const std::string path = dir + "/scan";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const std::string content = Repeat(f.unit, bytes);
      out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    std::printf("%-26s %zu MB: %.3f s\n", f.name, megabytes, ScanSeconds(path));
    ::unlink(path.c_str());
  }
}

// Runs a program with its output to /dev/null; its exit code and wall time in ms.
int Run(const std::vector<std::string>& args, double* ms = nullptr) {
  const auto t0 = std::chrono::steady_clock::now();
  const int code = bench::RunToEnd(args);
  if (ms) *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return code;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int InspectAgainstCat(size_t megabytes, int runs, const std::string& dir) {
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string cli = (self.parent_path().parent_path() / "src/cli/zefra-cli").string();
  // Only the window program is a valid program part.
  const std::string program = (self.parent_path().parent_path() / "src/gui/zefra").string();
  // S3 lines of 32 data bytes are 80 characters with their CR LF.
  const std::string image = sim::MakeSRecordImage(megabytes * 1000 * 1000 / 80 * 32);
  std::ofstream(dir + "/fw.s37", std::ios::binary | std::ios::trunc) << image;
  const std::string settings = dir + "/big.zsp", exe = dir + "/big-upgrade";
  if (Run({cli, "new", settings, "--family", "veloma"}) != 0 ||
      Run({cli, "set", settings, "m_strFirmwareFile=fw.s37", "m_strLoadModuleFile=NOFILE"}) != 0 ||
      Run({cli, "build", settings, "--program", program, "-o", exe}) != 0) {
    std::fprintf(stderr, "could not build the upgrade executable with %s\n", program.c_str());
    return 1;
  }
  const uint64_t size = std::filesystem::file_size(exe);
  const std::vector<std::string> inspect = {cli, "inspect", exe}, cat = {"cat", exe};
  if (Run(inspect) != 0 || Run(cat) != 0) {
    std::fprintf(stderr, "zefra-cli inspect or cat failed on %s\n", exe.c_str());
    return 1;
  }
  // The same command on the settings file alone: what starting zefra-cli costs.
  const std::vector<std::string> floor = {cli, "inspect", settings};
  std::vector<double> inspectMs, catMs, floorMs;
  for (int i = 0; i < runs; ++i) {
    double ms = 0;
    Run(cat, &ms);
    catMs.push_back(ms);
    if (Run(inspect, &ms) != 0) return 1;
    inspectMs.push_back(ms);
    Run(floor, &ms);
    floorMs.push_back(ms);
  }
  const double i = Median(inspectMs), c = Median(catMs);
  std::printf("upgrade executable of %.1f MB (firmware %.1f MB), median of %d runs:\n",
              size / 1e6, image.size() / 1e6, runs);
  std::printf("  zefra-cli inspect %8.2f ms (best %.2f)\n", i,
              *std::min_element(inspectMs.begin(), inspectMs.end()));
  std::printf("  cat               %8.2f ms (best %.2f)\n", c,
              *std::min_element(catMs.begin(), catMs.end()));
  std::printf("  ratio             %8.2f (goal: at most 2)\n", i / c);
  std::printf("  zefra-cli inspect of the settings file alone (start-up) %.2f ms\n",
              Median(floorMs));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  const size_t firmwareMegabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 50;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
  char dir[] = "/tmp/zefra-scan-bench-XXXXXX";
  if (!::mkdtemp(dir)) return 1;
  ScanHardFiles(megabytes, dir);
  const int code = InspectAgainstCat(firmwareMegabytes, runs, dir);
  std::filesystem::remove_all(dir);
  return code;
}
