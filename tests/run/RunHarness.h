#pragma once
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/EngineContext.h"
#include "discovery/LineDiscovery.h"
#include "fakes/FakeSerialPort.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ScriptedFrontEnd.h"
#include "run/UpgradeRun.h"
#include "serial/SerialLink.h"

namespace zefra::test {

// An upgrade run on virtual time: fake ports and telephony, the real link and line discovery,
// and download routines the test scripts (by default they succeed when a port is open).
struct RunHarness {
  FakeClock clock;
  CZefraDoc doc;
  AppState app;
  ScriptedFrontEnd ui{doc, clock};
  FakeSerialPortFactory ports{clock};
  FakeTelephony tapi;
  EngineContext ctx{doc, app, ui, clock, ports, tapi};
  LineDiscovery lines{ctx};
  SerialLink link{ctx, &lines};

  std::vector<std::string> calls;  // routines and hooks, in call order
  std::function<int()> download = [this] { return doc.m_bPortOpen ? 0 : 1; };
  DownloadRoutines Routines() {
    auto routine = [this](const char* name) {
      return [this, name] {
        calls.push_back(name);
        return download();
      };
    };
    return {routine("RunLoaderDownload"), routine("RunSingleModemDownload"),
            routine("RunRackDownload"), routine("RunBootPromptDownload")};
  }
  UpgradeRun run{ctx, link, lines, Routines(),
                 RunHooks{[this] { calls.push_back("SaveSettingsIfBuilder"); },
                          [this] { calls.push_back("OnClose"); }}};

  RunHarness() {
    ui.skipIdleTime = true;
    doc.m_bSettingsLoaded = 1;
    doc.m_bModemsDetected = 1;
    doc.m_bUpgradeInProgress = 1;
    doc.m_nModemFamily = kFamilyVeloma;
    doc.m_strProductName = "Veloma";
    doc.m_nBaudRateIndex = 14;  // "Auto": the Veloma family sets 19200 without a handshake
    doc.m_nParityIndex = 4;
    doc.m_nPortOpenMode = 3;
  }

  // A probed modem at index k on COMn; rack marks it as identified.
  FakeSerialPort& AddModem(int k, int n, const std::string& label, int rack) {
    const std::string port = "COM" + std::to_string(n);
    doc.m_anPortActive[k] = n;
    doc.m_astrPortNames[k] = port;
    doc.m_astrLineNames[k] = label + " on " + port;
    doc.m_abRackPort[k] = rack;
    if (rack) doc.m_bRackModemsPresent = 1;
    doc.m_nPortCount = std::max(doc.m_nPortCount, k + 1);
    return ports.Add(port);
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes) out.push_back(b.caption);
    return out;
  }
};

}  // namespace zefra::test
