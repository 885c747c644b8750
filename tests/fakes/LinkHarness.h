#pragma once
#include <memory>

#include "FakeClock.h"
#include "FakeLineComPortOpener.h"
#include "FakeSerialPort.h"
#include "FakeTelephony.h"
#include "ScriptedFrontEnd.h"
#include "core/AppState.h"
#include "core/EngineContext.h"
#include "package/ZefraDoc.h"
#include "serial/SerialLink.h"

namespace zefra::test {

// An engine on virtual time around one SerialLink: document, flags, scripted front end,
// fake ports and a fake telephony step. Members are declared in the order they must be
// built (the clock first). `Open(name)` hands the link an open fake port directly.
struct LinkHarness {
  FakeClock clock;
  CZefraDoc doc;
  AppState app;
  ScriptedFrontEnd ui{doc, clock};
  FakeSerialPortFactory ports{clock};
  FakeLineComPortOpener lineOpener{doc};
  FakeTelephony telephony;
  EngineContext ctx{doc, app, ui, clock, ports, telephony};
  SerialLink link{ctx, &lineOpener};

  // Makes `name` the document's open, configured port, as a finished set-up leaves it.
  FakeSerialPort& Open(const std::string& name = "COM1") {
    FakeSerialPort& p = ports.Add(name);
    OpenResult r = ports.Open(name);
    doc.m_hPort = r.port;
    doc.m_bPortOpen = 1;
    return p;
  }
};

}  // namespace zefra::test
