// What the marker scan of the package readers costs on files that are hard for it: 20 MB of
// the pattern 02 02 02 02 02 00 (a pad run and an empty string every six bytes), 20 MB of
// pads alone, 20 MB of five pads and a string too long to be a marker, and, for comparison,
// 20 MB of zeros. Each file is scanned for every marker to its end; the best of three runs
// is printed.
// Usage: bench_marker_scan [megabytes (20)]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  const size_t bytes = megabytes * 1000 * 1000;
  char dir[] = "/tmp/zefra-scan-bench-XXXXXX";
  if (!::mkdtemp(dir)) return 1;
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
    const std::string path = std::string(dir) + "/scan";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const std::string content = Repeat(f.unit, bytes);
      out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    std::printf("%-26s %zu MB: %.3f s\n", f.name, megabytes, ScanSeconds(path));
    ::unlink(path.c_str());
  }
  ::rmdir(dir);
  return 0;
}
