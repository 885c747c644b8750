// Whole zefra-cli upgrades against modems that read the line at its rate (the simulator's
// paced mode): per family and rate, the time the modem took to receive the image against
// what the line allows, max(wire time, lines x the pause the modem is promised).
//
//   bench_wire [SCALE]   SCALE (default 1) divides the image sizes, for a quick look.
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleFrontEnd.h"
#include "ModemSimulator.h"
#include "SRecord.h"
#include "package/DocumentFile.h"
#include "package/RecordDefaults.h"
#include "package/ZefraDoc.h"
#include "core/AppState.h"

extern char** environ;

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

std::string WriteSettings(const Case& c, const std::string& dir) {
  CZefraDoc doc;
  AppState app;
  std::ostringstream out, err;
  cli::ConsoleFrontEnd ui{doc, out, err};
  ApplyNewDefaults(doc, c.code);
  doc.m_strFirmwareFile = "fw.s37";
  doc.m_strLoadModuleFile = "NOFILEHERE";
  doc.m_nBaudRateIndex = c.baudIndex;
  doc.m_nParityIndex = 4;
  doc.m_bUpgradeAllRackModems = 1;
  doc.m_strUserAtCommand.clear();
  doc.m_strBitPumpMessage.clear();
  const std::string path = dir + "/" + c.family + ".zsp";
  SaveDocumentFile(doc, app, ui, path);
  return path;
}

int RunChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long long NoteNs(const std::map<std::string, std::string>& notes, const char* key) {
  auto it = notes.find(key);
  return it == notes.end() ? 0 : std::stoll(it->second);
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
  std::printf("%-36s %7s %9s %9s %9s %6s\n", "case", "lines", "bound s", "modem s", "wall s",
              "ratio");
  int failures = 0;
  for (const Case& c : cases) {
    const std::string image = sim::MakeSRecordImage(c.bytes / scale * c.perLine / (12 + 2 * c.perLine + 4), c.perLine, 1);
    std::ofstream(dir + "/fw.s37", std::ios::binary | std::ios::trunc) << image;
    const std::string settings = WriteSettings(c, dir);
    std::vector<sim::ModemOptions> modems(static_cast<size_t>(c.modems));
    for (auto& o : modems) {
      o.family = c.family;
      o.paced = true;
      o.settings["program-ms"] = "0";
    }
    sim::ModemSimulator s;
    std::string error;
    if (!s.Start(modems, &error)) {
      std::fprintf(stderr, "simulator: %s\n", error.c_str());
      return 1;
    }
    std::vector<std::string> args = {cli, "upgrade", settings, "--yes"};
    for (int m = 0; m < c.modems; ++m) {
      args.push_back("--port");
      args.push_back(s.Modem(m).DevicePath());
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int code = RunChild(args);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
    const size_t lines = static_cast<size_t>(std::count(image.begin(), image.end(), '\n'));
    const size_t firstLine = image.find('\n') + 1;
    // The first line's own time on the wire, before the modem noted it.
    const double modem = (ended - began) / 1e9 + firstLine * 10.0 / c.rate;
    const double bound = std::max(image.size() * 10.0 / c.rate, lines * c.pauseMs / 1000.0);
    if (code != 0 || !whole) ++failures;
    std::printf("%-36s %7zu %9.3f %9.3f %9.3f %6.3f%s\n", c.label, lines, bound, modem, wall,
                bound / modem, code != 0 || !whole ? "  (upgrade failed)" : "");
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return failures ? 1 : 0;
}
