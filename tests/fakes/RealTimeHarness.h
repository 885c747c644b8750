#pragma once
#include <poll.h>

#include <string>

#include "FakeTelephony.h"
#include "ScriptedFrontEnd.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EngineContext.h"
#include "package/ZefraDoc.h"
#include "serial/PortMap.h"
#include "serial/PosixSerialPortFactory.h"
#include "serial/SerialLink.h"

namespace zefra::test {

// The scripted front end on real time: a wait sleeps in poll() on the port until bytes come
// or the time is up, as zefra-cli waits.
class RealTimeFrontEnd : public ScriptedFrontEnd {
 public:
  explicit RealTimeFrontEnd(CZefraDoc& doc) : ScriptedFrontEnd(doc, unusedClock_) {}
  void WaitForEvents(int fd, uint32_t timeoutMs) override {
    ++waitCalls;
    lastWaitFd = fd;
    lastWaitTimeout = timeoutMs;
    struct pollfd p {fd, POLLIN, 0};
    ::poll(&p, fd >= 0 ? 1 : 0, static_cast<int>(timeoutMs > 60000 ? 60000 : timeoutMs));
  }

 private:
  FakeClock unusedClock_;
};

// An engine on real time and real devices: the link over a port map (for instance the
// simulator's ZEFRA_PORTS string).
// The port map of a "COM1=/dev/pts/3,..." text, as a simulator announces its ports.
inline PortMap PortMapOf(const std::string& ports) {
  PortMap map;
  map.AddFromList(ports);
  return map;
}

struct RealTimeHarness {
  explicit RealTimeHarness(const std::string& portsList) : ports(PortMapOf(portsList)) {}

  SystemClock clock;
  CZefraDoc doc;
  AppState app;
  RealTimeFrontEnd ui{doc};
  PosixSerialPortFactory ports;
  FakeTelephony telephony;
  EngineContext ctx{doc, app, ui, clock, ports, telephony};
  SerialLink link{ctx, nullptr};
};

}  // namespace zefra::test
