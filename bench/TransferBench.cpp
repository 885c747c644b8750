// What an image transfer costs on a pseudo-terminal against the simulator, with the console
// front end of zefra-cli driving the engine in this process:
//  1. a PC Card Veloma transfer (no pause between lines) of an image of about N bytes, against
//     the time `cat` takes to push the same bytes through a pseudo-terminal to a reader;
//  2. a Veloma transfer against its mandated pauses (lines x 10 ms), and the CPU time the
//     engine's thread spends in the whole Veloma run against the run's wall time;
//  3. the peak memory of zefra-cli running the whole 1 MB PC Card upgrade (and, for
//     comparison, of a bare process with only the engine doing the same);
//  4. the PC Card transfer with the serial trace on (ZEFRA_TRACE, --trace) against it off:
//     no pause between lines, so the trace's cost shows in full.
// Usage: bench_transfer [pccard image bytes (1048576)] [veloma image bytes (262144)]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleFrontEnd.h"
#include "ModemSimulator.h"
#include "SRecord.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EngineContext.h"
#include "discovery/ModemValidator.h"
#include "discovery/UnavailableTelephony.h"
#include "package/DocumentFile.h"
#include "package/RecordDefaults.h"
#include "package/ZefraDoc.h"
#include "protocols/Protocols.h"
#include "serial/PortMap.h"
#include "serial/PosixSerialPortFactory.h"
#include "serial/SerialLink.h"
#include "serial/SerialPort.h"
#include "serial/SerialTrace.h"
#include "serial/TracedSerialPort.h"

extern char** environ;

using namespace zefra;
using SteadyClock = std::chrono::steady_clock;

namespace {

double Ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs() {
  struct rusage u;
  getrusage(RUSAGE_THREAD, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// A port that notes when the first image line went out.
class TimingPort : public SerialPort {
 public:
  TimingPort(PortHandle inner, SteadyClock::time_point* firstLine)
      : inner_(std::move(inner)), firstLine_(firstLine) {}
  const std::string& Name() const override { return inner_->Name(); }
  bool SetupComm(uint32_t i, uint32_t o) override { return inner_->SetupComm(i, o); }
  bool SetCommState(const LineConfig& d) override { return inner_->SetCommState(d); }
  bool GetCommState(LineConfig& d) override { return inner_->GetCommState(d); }
  bool SetCommTimeouts(const CommTimeouts& t) override { return inner_->SetCommTimeouts(t); }
  uint32_t WriteFile(const char* data, uint32_t cb) override {
    if (cb > 0 && data[0] == 'S' && *firstLine_ == SteadyClock::time_point{})
      *firstLine_ = SteadyClock::now();
    return inner_->WriteFile(data, cb);
  }
  uint32_t ReadFile(char* buf, uint32_t cb) override { return inner_->ReadFile(buf, cb); }
  bool PurgeOutput() override { return inner_->PurgeOutput(); }
  uint32_t ClearCommError() override { return inner_->ClearCommError(); }
  bool CloseHandle() override { return inner_->CloseHandle(); }
  int WaitDescriptor() const override { return inner_->WaitDescriptor(); }
  bool IsLost() const override { return inner_->IsLost(); }

 private:
  PortHandle inner_;
  SteadyClock::time_point* firstLine_;
};

class TimingFactory : public SerialPortFactory {
 public:
  explicit TimingFactory(PortMap map) : real_(std::move(map)) {}
  OpenResult Open(const std::string& name) override {
    OpenResult r = real_.Open(name);
    if (r.port) r.port = std::make_shared<TimingPort>(r.port, &firstLine);
    return r;
  }
  SteadyClock::time_point firstLine{};
  void SetTrace(std::shared_ptr<SerialTrace> trace) { real_.SetTrace(std::move(trace)); }

 private:
  PosixSerialPortFactory real_;
};

PortMap Map(const std::string& list) {
  PortMap m;
  m.AddFromList(list);
  return m;
}

// The engine of zefra-cli, on the simulator's ports, upgrading one modem of a family from a
// settings folder holding fw.s37.
struct Engine {
  Engine(const std::string& portsList, int family, const std::string& dir)
      : ports(Map(portsList)) {
    doc.m_nPortOpenMode = 3;
    doc.m_strPortName = "COM1";
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = 13;
    doc.m_nModemFamily = family;
    doc.m_szSettingsDir = dir + "/";
    doc.m_strFirmwareFile = "fw.s37";
    doc.m_strSelectedModem = "Korvo modem on COM1";
  }
  CZefraDoc doc;
  AppState app;
  std::ostringstream out, err;
  cli::ConsoleFrontEnd ui{doc, out, err};
  SystemClock clock;
  TimingFactory ports;
  UnavailableTelephony telephony;
  EngineContext ctx{doc, app, ui, clock, ports, telephony};
  SerialLink link{ctx};
  ModemValidator validator{ctx, link};
  Protocols protocols{ctx, link, validator};

  int Run() {
    link.OpenModemPort();
    if (!doc.m_bPortOpen) return 1;
    const int r = protocols.RunSingleModemDownload();
    link.CloseModemPort();
    return r;
  }
};

// A port that takes every byte at once: what is left of a traced write is the trace's work.
class SinkPort : public SerialPort {
 public:
  const std::string& Name() const override { return name_; }
  bool SetupComm(uint32_t, uint32_t) override { return true; }
  bool SetCommState(const LineConfig&) override { return true; }
  bool GetCommState(LineConfig&) override { return true; }
  bool SetCommTimeouts(const CommTimeouts&) override { return true; }
  uint32_t WriteFile(const char*, uint32_t cb) override { return cb; }
  uint32_t ReadFile(char*, uint32_t) override { return 0; }
  bool PurgeOutput() override { return true; }
  uint32_t ClearCommError() override { return 0; }
  bool CloseHandle() override { return true; }

 private:
  std::string name_ = "COM1";
};

// Nanoseconds the trace adds to one image line written (and one empty read after it).
double TraceCostPerLineNs(const std::string& image, const std::string& tracePath) {
  TracedSerialPort port(std::make_shared<SinkPort>(), SerialTrace::Create(tracePath, nullptr));
  size_t lines = 0;
  char buf[80];
  const auto t0 = SteadyClock::now();
  for (size_t at = 0; at < image.size(); ++lines) {
    const size_t lf = image.find('\n', at);
    const size_t end = lf == std::string::npos ? image.size() : lf + 1;
    port.WriteFile(image.data() + at, static_cast<uint32_t>(end - at));
    port.ReadFile(buf, sizeof buf);
    at = end;
  }
  return Ms(SteadyClock::now() - t0) * 1e6 / static_cast<double>(lines);
}

struct Transfer {
  int result = 1;
  double transferMs = 0, wallMs = 0, cpuMs = 0;
  size_t lines = 0;
};

Transfer RunTransfer(const std::string& family, int code, const std::string& dir,
                     const std::string& image, const std::string& tracePath = {}) {
  Transfer t;
  sim::ModemOptions o;
  o.family = family;
  o.settings["program-ms"] = "0";
  sim::ModemSimulator s;
  std::string error;
  if (!s.Start({o}, &error)) {
    std::fprintf(stderr, "simulator: %s\n", error.c_str());
    return t;
  }
  Engine e(s.PortsList(), code, dir);
  if (!tracePath.empty()) e.ports.SetTrace(SerialTrace::Create(tracePath, nullptr));
  const double cpu0 = ThreadCpuMs();
  const auto t0 = SteadyClock::now();
  t.result = e.Run();
  t.wallMs = Ms(SteadyClock::now() - t0);
  t.cpuMs = ThreadCpuMs() - cpu0;
  const auto notes = s.Modem(0).Notes();
  auto ended = notes.find("ended-ns");
  if (ended != notes.end() && e.ports.firstLine != SteadyClock::time_point{}) {
    const SteadyClock::time_point end{std::chrono::nanoseconds(std::stoll(ended->second))};
    t.transferMs = Ms(end - e.ports.firstLine);
  }
  if (notes.count("bytes") && std::stoul(notes.at("bytes")) != image.size()) t.result = 2;
  t.lines = static_cast<size_t>(std::count(image.begin(), image.end(), '\n'));
  return t;
}

// `cat FILE > slave` with a reader on the master; the milliseconds until the reader has all.
double CatThroughPty(const std::string& file, size_t bytes) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const std::string slave = ptsname(master);
  // Raw on both sides, as the simulator's line is: no line-end translation.
  const int held = open(slave.c_str(), O_RDWR | O_NOCTTY);
  struct termios tio;
  tcgetattr(held, &tio);
  cfmakeraw(&tio);
  tcsetattr(held, TCSANOW, &tio);
  size_t got = 0;
  std::thread reader([&] {
    char buf[65536];
    while (got < bytes) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  });
  const auto t0 = SteadyClock::now();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, slave.c_str(), O_WRONLY | O_NOCTTY, 0);
  pid_t pid;
  const char* argv[] = {"cat", file.c_str(), nullptr};
  posix_spawnp(&pid, "cat", &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  reader.join();
  const double ms = Ms(SteadyClock::now() - t0);
  waitpid(pid, nullptr, 0);
  close(held);
  close(master);
  return got == bytes ? ms : -1;
}

// The floor under any transfer that writes one line per call: the image's lines written
// one write each (and, as the downloads do, one read of up to 80 bytes after each) to a
// pseudo-terminal whose reader takes them as they come. Milliseconds.
double LinesThroughPty(const std::string& image, bool readAfterEach) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
  struct termios tio;
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  size_t got = 0;
  std::thread reader([&] {
    char buf[4096];
    while (got < image.size()) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  });
  const auto t0 = SteadyClock::now();
  char drain[80];
  for (size_t at = 0; at < image.size();) {
    const size_t lf = image.find('\n', at);
    const size_t end = lf == std::string::npos ? image.size() : lf + 1;
    size_t done = at;
    while (done < end) {
      const ssize_t n = write(slave, image.data() + done, end - done);
      if (n > 0) done += static_cast<size_t>(n);
      else std::this_thread::yield();
    }
    if (readAfterEach) (void)!read(slave, drain, sizeof drain);
    at = end;
  }
  reader.join();
  const double ms = Ms(SteadyClock::now() - t0);
  close(slave);
  close(master);
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A PC Card settings file naming fw.s37 beside it, as zefra-cli new and set would write it.
std::string WritePcCardSettings(const std::string& dir) {
  CZefraDoc doc;
  AppState app;
  std::ostringstream out, err;
  cli::ConsoleFrontEnd ui{doc, out, err};
  ApplyNewDefaults(doc, kFamilyPcCard);
  doc.m_strFirmwareFile = "fw.s37";
  doc.m_nBaudRateIndex = 13;
  doc.m_nParityIndex = 4;
  doc.m_strUserAtCommand.clear();
  doc.m_strBitPumpMessage.clear();
  const std::string path = dir + "/pccard.zsp";
  SaveDocumentFile(doc, app, ui, path);
  return path;
}

// Peak resident memory (MB) of a child running the upgrade, and whether it succeeded.
double PeakMemoryOfChild(const std::vector<std::string>& args, int& exitCode,
                         const std::string& portsList = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ZEFRA_PORTS=", 0) != 0) env.emplace_back(*e);
  if (!portsList.empty()) env.push_back("ZEFRA_PORTS=" + portsList);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) return -1;
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  struct rusage u;
  wait4(pid, &status, 0, &u);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return u.ru_maxrss / 1024.0;
}

// The child of the memory measurement: one PC Card upgrade on the given ports, nothing else.
int EngineOnly(const std::string& portsList, const std::string& dir) {
  Engine e(portsList, kFamilyPcCard, dir);
  return e.Run();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--engine-only") return EngineOnly(argv[2], argv[3]);
  const size_t pcBytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1048576;
  const size_t velomaBytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 262144;

  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("zefra-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/fw.s37";
  // An S3 line of 32 data bytes is 80 characters.
  const std::string pcImage = sim::MakeSRecordImage(pcBytes * 32 / 80, 32, 1);
  std::ofstream(file, std::ios::binary) << pcImage;

  // 1. PC Card against cat.
  std::vector<double> cats;
  for (int i = 0; i < 5; ++i) cats.push_back(CatThroughPty(file, pcImage.size()));
  const double catMs = Median(cats);
  std::vector<double> transfers;
  for (int i = 0; i < 3; ++i) {
    const Transfer t = RunTransfer("pccard", kFamilyPcCard, dir, pcImage);
    if (t.result != 0) {
      std::fprintf(stderr, "PC Card run failed (%d)\n", t.result);
      return 1;
    }
    transfers.push_back(t.transferMs);
  }
  const double pcMs = Median(transfers);
  std::vector<double> bare, bareRead;
  for (int i = 0; i < 3; ++i) {
    bare.push_back(LinesThroughPty(pcImage, false));
    bareRead.push_back(LinesThroughPty(pcImage, true));
  }
  std::printf("PC Card Veloma transfer of %zu bytes (%zu lines): %.1f ms; cat through a "
              "pseudo-terminal: %.1f ms; ratio %.2f (goal <= 1.5)\n",
              pcImage.size(), static_cast<size_t>(std::count(pcImage.begin(), pcImage.end(), '\n')),
              pcMs, catMs, pcMs / catMs);
  std::printf("  floor of one write a line, no engine: %.1f ms (%.2f x cat); with a read of 80 "
              "bytes after each line: %.1f ms (%.2f x cat)\n",
              Median(bare), Median(bare) / catMs, Median(bareRead), Median(bareRead) / catMs);

  // 2. Veloma pace and CPU.
  const std::string velomaImage = sim::MakeSRecordImage(velomaBytes * 32 / 80, 32, 2);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << velomaImage;
  const Transfer v = RunTransfer("veloma", kFamilyVeloma, dir, velomaImage);
  if (v.result != 0) {
    std::fprintf(stderr, "Veloma run failed (%d)\n", v.result);
    return 1;
  }
  const double mandated = 10.0 * static_cast<double>(v.lines);
  std::printf("Veloma transfer of %zu bytes (%zu lines): %.1f ms against %.0f ms of mandated "
              "pauses; ratio %.3f (goal <= 1.05)\n",
              velomaImage.size(), v.lines, v.transferMs, mandated, v.transferMs / mandated);
  std::printf("Veloma run: wall %.0f ms, engine thread CPU %.1f ms = %.2f%% (goal < 10%%)\n",
              v.wallMs, v.cpuMs, 100.0 * v.cpuMs / v.wallMs);

  // 3. Peak memory of a process doing the 1 MB upgrade, the simulator in another process.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << pcImage;
  sim::ModemOptions o;
  o.family = "pccard";
  o.settings["program-ms"] = "0";
  sim::ModemSimulator s;
  std::string error;
  if (!s.Start({o}, &error)) return 1;
  int code = -1;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string cli = (self.parent_path().parent_path() / "src/cli/zefra-cli").string();
  const std::string settings = WritePcCardSettings(dir);
  const double cliMb =
      PeakMemoryOfChild({cli, "upgrade", settings, "--port", "COM1", "--yes"}, code, s.PortsList());
  std::printf("peak memory of zefra-cli upgrade with the %zu-byte PC Card image: %.1f MB, exit "
              "%d (goal < 20 MB)\n",
              pcImage.size(), cliMb, code);
  const double mb = PeakMemoryOfChild({self.string(), "--engine-only", s.PortsList(), dir}, code);
  std::printf("  the engine alone in a bare process: %.1f MB, result %d\n", mb, code);

  // 4. The serial trace's cost on the fastest transfer, runs taken in turns.
  std::vector<double> plain, traced;
  const std::string tracePath = dir + "/trace.txt";
  for (int i = 0; i < 5; ++i) {
    const Transfer off = RunTransfer("pccard", kFamilyPcCard, dir, pcImage);
    const Transfer on = RunTransfer("pccard", kFamilyPcCard, dir, pcImage, tracePath);
    if (off.result != 0 || on.result != 0) {
      std::fprintf(stderr, "PC Card run for the trace failed (%d, %d)\n", off.result, on.result);
      return 1;
    }
    plain.push_back(off.transferMs);
    traced.push_back(on.transferMs);
  }
  const double offMs = Median(plain), onMs = Median(traced);
  std::printf("PC Card transfer with the serial trace: %.1f ms, without: %.1f ms; cost %.1f%% "
              "(goal < 5%%), trace %.1f MB\n",
              onMs, offMs, 100.0 * (onMs - offMs) / offMs,
              std::filesystem::file_size(tracePath) / 1048576.0);
  // The same cost without the noise of two processes sharing the machine: the trace's own
  // work a line, against a line of the untraced transfer.
  std::vector<double> perLine;
  for (int i = 0; i < 5; ++i) perLine.push_back(TraceCostPerLineNs(pcImage, tracePath));
  const double lineNs = offMs * 1e6 / static_cast<double>(
                                          std::count(pcImage.begin(), pcImage.end(), '\n'));
  std::printf("  the trace's own work: %.0f ns a line against %.0f ns a line of the untraced "
              "transfer: %.1f%%\n",
              Median(perLine), lineNs, 100.0 * Median(perLine) / lineNs);
  std::filesystem::remove_all(dir);
  return 0;
}
