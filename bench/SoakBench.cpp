// One process of the window program's engine (the main frame and its front end, offscreen,
// the real serial code) runs upgrades back to back against simulated modems: the five
// families in turn, a fault every tenth run (a silent modem, a hang-up mid-image, ERROR
// mid-image, an abort as by Ctrl-C, in turn). After every 50 runs it prints the open
// descriptors, threads and resident memory; the goal is that they stay flat (within 2
// descriptors and 2 MB of the figures after the first 50), that every port is released and
// that every outcome is right.
//
//   QT_QPA_PLATFORM=offscreen bench_soak [RUNS (300)]
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "ModemSimulator.h"
#include "SRecord.h"
#include "app/MainFrame.h"
#include "app/RecentFileList.h"
#include "core/Clock.h"
#include "discovery/UnavailableTelephony.h"
#include "log/ResultsLog.h"
#include "package/DocumentFile.h"
#include "serial/PosixSerialPort.h"
#include "ui/MessageBoxes.h"

using namespace zefra;

namespace {

// COMn reaches the simulator's nth modem of the current run.
class SimPorts : public SerialPortFactory {
 public:
  // Device paths of the current run's modems: COMn opens devices[n-1]. main clears and refills it
  // after each simulator start, so a port name always reaches a modem of this run.
  std::vector<std::string> devices;
  OpenResult Open(const std::string& name) override {
    // The number after the first three characters: "COM12" gives 12. A name of three characters or
    // fewer gives 0 and, like any number past the list, ends as NotPresent.
    const size_t n = name.size() > 3 ? std::strtoul(name.c_str() + 3, nullptr, 10) : 0;
    if (n >= 1 && n <= devices.size()) return PosixSerialPort::Open(name, devices[n - 1]);
    OpenResult r;
    r.failure = OpenFailure::NotPresent;
    return r;
  }
};

// Yes and OK to every box.
class Agreeable : public gui::MessageBoxAnswerer {
 public:
  MsgAnswer Answer(const gui::MessageBoxRequest& box) override {
    // Yes for YesNo boxes and Ok for every other kind, so no box ever waits for a person.
    return box.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
  }
};

struct Family {
  const char* name;
  int code;
  // How many simulated modems are started for this family, and how many ports are detected; only
  // calvent uses two.
  int modems;
};
const Family kFamilies[] = {{"tessin", kFamilyTessin, 1},
                            {"veloma", kFamilyVeloma, 1},
                            {"calvent", kFamilyCalvent, 2},
                            {"pccard", kFamilyPcCard, 1},
                            {"pramond", kFamilyPramond, 1}};
enum class Fault { None, Silent, HangUp, Error, Abort };

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Returns the number after the first line that begins with key, skipping the spaces before it:
// "VmRSS:   12345 kB" gives 12345. Returns -1 when no line matches.
long StatusField(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // The 0 keeps a platform that is already set; offscreen is only the default.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("zefra-soak-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  // Qt sees only the program name, so the RUNS argument is never parsed as a Qt option. qargc
  // lives on because QApplication keeps a reference to it.
  int qargc = 1;
  QApplication qapp(qargc, argv);

  const size_t imageLines = 40;
  std::ofstream(dir + "/fw.s37", std::ios::binary) << sim::MakeSRecordImage(imageLines * 24, 24, 1);
  std::ofstream(dir + "/ld.s37", std::ios::binary) << sim::MakeSRecordImage(8 * 24, 24, 2);

  AppState app;
  gui::CRecentFileList recent(4);
  SystemClock clock;
  SimPorts ports;
  UnavailableTelephony telephony;
  gui::CMainFrame frame(app, recent, clock, ports, telephony);
  if (frame.OnCreate() != 0) return 1;
  frame.show();
  Agreeable agreeable;
  // The previous answerer is put back just before exit.
  gui::MessageBoxAnswerer* previous = gui::SetMessageBoxAnswerer(&agreeable);
  ZefraEngine& engine = frame.Engine();
  int closeRequests = 0;
  // The second hook counts close requests; the total is printed at the end.
  engine.Run().SetHooks({nullptr, [&] { ++closeRequests; }});
  // Picks the offered index when it is in range and the first label otherwise. It refuses only
  // when there is nothing to choose from.
  frame.UI().SetModemChooser([](const std::string&, const std::string&,
                                const std::vector<std::string>& labels, std::string& chosen,
                                int& index) {
    if (labels.empty()) return false;
    index = index >= 0 && index < static_cast<int>(labels.size()) ? index : 0;
    chosen = labels[index];
    return true;
  });
  CZefraDoc& doc = frame.GetActiveDocument();

  std::vector<std::string> settings;
  for (const Family& f : kFamilies) {
    const std::string path = bench::WriteSettings(dir, f.name, f.code, 13);
    // The tessin settings are reopened, given the loader module ld.s37 and saved again.
    if (f.code == kFamilyTessin) {  // with its loader module
      OpenDocumentFile(doc, app, frame.UI(), path);
      doc.m_strLoadModuleFile = "ld.s37";
      SaveDocumentFile(doc, app, frame.UI(), path);
    }
    settings.push_back(path);
  }

  std::printf("%5s %6s %9s %8s %8s %12s\n", "runs", "fds", "threads", "RSS KB", "wrong", "s per run");
  int wrong = 0, base = 0;
  long baseRss = 0;
  auto t0 = std::chrono::steady_clock::now();
  const Fault faults[] = {Fault::Silent, Fault::HangUp, Fault::Error, Fault::Abort};
  for (int run = 0; run < runs; ++run) {
    const Family& f = kFamilies[run % 5];
    // Runs 9, 19, 29 and 39 get Silent, HangUp, Error and Abort, and run 49 starts over. Because 9
    // % 5 is 4, each fault run uses the fifth family, pramond.
    const Fault fault = run % 10 == 9 ? faults[(run / 10) % 4] : Fault::None;
    std::vector<sim::ModemOptions> modems(static_cast<size_t>(f.modems));
    for (auto& o : modems) {
      o.family = f.name;
      o.identity = {{"ati3", FamilyProductName(f.code) + " 2.10"}};
      if (fault == Fault::Silent) o.faults.silent = true;
      if (fault == Fault::HangUp) o.settings["hangup-at-line"] = "10";
      if (fault == Fault::Error) {
        o.settings["error-at-line"] = "10";
        o.settings["error-times"] = "9";
      }
    }
    sim::ModemSimulator s;
    std::string error;
    if (!s.Start(modems, &error)) {
      std::fprintf(stderr, "simulator: %s\n", error.c_str());
      return 1;
    }
    // Refilled after Start, because the device paths belong to this run's simulator.
    ports.devices.clear();
    for (size_t m = 0; m < s.Count(); ++m) ports.devices.push_back(s.Modem(m).DevicePath());

    OpenDocumentFile(doc, app, frame.UI(), settings[static_cast<size_t>(run % 5)]);
    std::vector<int> numbers;
    for (int n = 1; n <= f.modems; ++n) numbers.push_back(n);
    // Detects on COM1 through COMn, one port for each modem started.
    engine.DetectModemsOnPorts(numbers);
    // The document is reused across runs, so the flags left by the previous upgrade are reset
    // here.
    doc.m_bAbortRequested = 0;
    doc.m_bUpgradeInProgress = 1;
    doc.m_bFilesSelected = 1;
    doc.m_bSettingsChanged = 0;
    ClearLogStorage(doc);
    QTimer aborter;
    // Every 5 ms the timer checks for a progress window and an upgrade in progress. Then it stops
    // itself and aborts once.
    if (fault == Fault::Abort) {
      // Ctrl-C as the console takes it, once the image is on its way.
      aborter.setInterval(5);
      QObject::connect(&aborter, &QTimer::timeout, [&] {
        if (!frame.UI().ProgressWindow() || !doc.m_bUpgradeInProgress) return;
        aborter.stop();
        engine.Run().AbortByUser();
      });
      aborter.start();
    }
    engine.Run().OnRunUpgrade();
    aborter.stop();
    // Cleared after each run so an exit request from an abort does not carry into the next run.
    engine.Run().m_bExitRequested = 0;

    const bool passed = doc.m_bUpgradePassed != 0;
    // A run has released its ports only when the main port and every rack port handle are empty.
    bool released = !doc.m_bPortOpen && !doc.m_hPort;
    for (const PortHandle& h : doc.m_ahRackPort) released = released && !h;
    // Fault runs must fail and clean runs must pass. Either mismatch, or a port still open, counts
    // as wrong.
    if (passed != (fault == Fault::None) || !released) {
      ++wrong;
      std::printf("run %d (%s, fault %d): %s, %s\n", run + 1, f.name, static_cast<int>(fault),
                  doc.m_strOutcome.c_str(), released ? "ports released" : "PORT LEFT OPEN");
      // Prints at most the last 12 log lines, bounded by both the line count and the stored log.
      const int lines = std::min(doc.m_nLineCount, static_cast<int>(doc.m_astrLog.size()));
      for (int i = std::max(0, lines - 12); i < lines; ++i)
        std::printf("  | %s\n", doc.m_astrLog[static_cast<size_t>(i)].c_str());
    }
    s.Stop();
    // Reports after every 50th run and after the last one.
    if ((run + 1) % 50 == 0 || run + 1 == runs) {
      // Pending Qt events are handled first, so work they still hold does not show in the counts.
      QApplication::processEvents();
      const int fds = OpenDescriptors();
      const long rss = StatusField("VmRSS:");
      // The figures after run 50 are the baseline. With fewer than 50 runs there is none, and the
      // final comparison is skipped.
      if (run + 1 == 50) {
        base = fds;
        baseRss = rss;
      }
      const double perRun =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / (run + 1);
      std::printf("%5d %6d %9ld %8ld %8d %12.2f\n", run + 1, fds, StatusField("Threads:"), rss,
                  wrong, perRun);
      std::fflush(stdout);
    }
  }
  const int fds = OpenDescriptors();
  const long rss = StatusField("VmRSS:");
  if (runs >= 50)
    std::printf("against the figures after 50 runs: %+d descriptors (goal within 2), %+ld KB "
                "(goal within 2048)\n",
                fds - base, rss - baseRss);
  std::printf("wrong outcomes or ports left open: %d; close requests from aborts: %d\n", wrong,
              closeRequests);
  gui::SetMessageBoxAnswerer(previous);
  std::filesystem::remove_all(dir);
  return wrong ? 1 : 0;
}
