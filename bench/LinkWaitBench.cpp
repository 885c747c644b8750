// What the link's waits cost on a real pseudo-terminal against the simulator, with the
// console front end of zefra-cli:
//  1. CPU time of a WaitForResponse that gets no answer for N seconds (a spinning wait would
//     use a whole core);
//  2. latency from the simulator handing over the answer's last byte to the wait's return.
// Usage: bench_link_wait [wait seconds (10)] [latency rounds (200)]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ConsoleFrontEnd.h"
#include "ModemSimulator.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EngineContext.h"
#include "discovery/UnavailableTelephony.h"
#include "package/ZefraDoc.h"
#include "serial/PortMap.h"
#include "serial/PosixSerialPortFactory.h"
#include "serial/SerialLink.h"

using namespace zefra;
using SteadyClock = std::chrono::steady_clock;

namespace {

double ThreadCpuMs() {
  struct rusage u;
  getrusage(RUSAGE_THREAD, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// An open, configured link to the simulated modem announced as COM1.
struct Engine {
  explicit Engine(const std::string& portsList) : ports(Map(portsList)) {
    doc.m_nPortOpenMode = 3;
    doc.m_strPortName = "COM1";
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = 13;
    doc.m_nModemFamily = kFamilyVeloma;
  }
  static PortMap Map(const std::string& list) {
    PortMap m;
    m.AddFromList(list);
    return m;
  }
  CZefraDoc doc;
  AppState app;
  cli::ConsoleFrontEnd ui{doc};
  SystemClock clock;
  PosixSerialPortFactory ports;
  UnavailableTelephony telephony;
  EngineContext ctx{doc, app, ui, clock, ports, telephony};
  SerialLink link{ctx};
};

}  // namespace

int main(int argc, char** argv) {
  const int waitSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;

  sim::ModemOptions silent;
  silent.faults.silent = true;
  sim::ModemOptions answering;
  std::string error;
  {
    sim::ModemSimulator s;
    if (!s.Start({silent}, &error)) {
      std::fprintf(stderr, "simulator: %s\n", error.c_str());
      return 1;
    }
    Engine e(s.PortsList());
    e.link.OpenModemPort();
    if (!e.doc.m_bPortOpen) return 1;
    e.link.WriteToModem("at\r\n");
    ModemResponse ok("OK\r\n");
    const double cpu0 = ThreadCpuMs();
    const auto t0 = SteadyClock::now();
    const int got = e.link.WaitForResponse(1, &ok, waitSeconds * 1000.0);
    const double wallMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
    const double cpuMs = ThreadCpuMs() - cpu0;
    std::printf("unanswered wait: result %d, wall %.0f ms, cpu %.2f ms = %.3f%% of one core\n",
                got, wallMs, cpuMs, 100.0 * cpuMs / wallMs);
  }
  {
    sim::ModemSimulator s;
    if (!s.Start({answering}, &error)) return 1;
    Engine e(s.PortsList());
    e.link.OpenModemPort();
    if (!e.doc.m_bPortOpen) return 1;
    std::vector<double> latencies;
    for (int i = 0; i < rounds; ++i) {
      e.link.WriteToModem("at\r\n");
      ModemResponse ok("OK\r\n");
      if (e.link.WaitForResponse(1, &ok, 2000) != 0) {
        std::fprintf(stderr, "round %d: no answer\n", i);
        return 1;
      }
      const auto returned = SteadyClock::now();
      latencies.push_back(
          std::chrono::duration<double, std::milli>(returned - s.Modem(0).LastSendTime()).count());
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("answer latency over %d rounds: median %.3f ms, p95 %.3f ms, max %.3f ms\n",
                rounds, latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100],
                latencies.back());
  }
  return 0;
}
