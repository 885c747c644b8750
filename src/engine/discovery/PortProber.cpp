#include "discovery/PortProber.h"

#include "core/AppState.h"
#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "discovery/ModemValidator.h"
#include "package/ZefraDoc.h"
#include "serial/LineSettings.h"
#include "serial/SerialLink.h"
#include "serial/SerialPort.h"

namespace zefra {

namespace {
constexpr uint32_t kQueueSize = 4096;
constexpr double kAnswerTimeoutMs = 1000;
constexpr uint32_t kPauseAfterRefusalMs = 300;
constexpr uint32_t kPauseAfterPortMs = 200;
}  // namespace

PortProber::PortProber(EngineContext& ctx, SerialLink& link, ModemValidator& validator)
    : ctx_(ctx), link_(link), validator_(validator) {}

bool PortProber::ProbeModemPorts() {
  std::vector<int> all;
  for (int n = kFirstProbedPort; n <= kLastProbedPort; ++n) all.push_back(n);
  return Probe(all, false);
}

bool PortProber::ProbeModemPorts(const std::vector<int>& portNumbers) {
  return Probe(portNumbers, true);
}

bool PortProber::ModemAnswers() {
  ModemResponse ok("OK\r\n");
  if (!link_.WriteToModem("at&f\r\n")) return false;  // nothing listens on this port
  if (link_.WaitForResponse(1, &ok, kAnswerTimeoutMs) == 0) return true;
  link_.WriteToModem("ats0=0\r\n");
  return link_.WaitForResponse(1, &ok, kAnswerTimeoutMs) == 0;
}

bool PortProber::Probe(const std::vector<int>& portNumbers, bool named) {
  CZefraDoc& doc = ctx_.doc;
  const bool notice = ctx_.ui.ProbingNoticeCreate();  // probing goes on without it
  link_.m_bProbing = 1;
  doc.m_bRackModemsPresent = 0;
  int k = 0;
  bool found = false;
  const LineConfig probe = ProbeLineConfig();
  for (int n : portNumbers) {
    if (k >= kMaxPorts || ctx_.ui.ProbingCancelled()) break;
    const std::string name = "COM" + std::to_string(n);
    OpenResult opened = ctx_.ports.Open(name);
    if (!opened.port) {
      if (named || opened.failure != OpenFailure::NotPresent) link_.Notices().Tell(opened);
      continue;
    }
    PortHandle port = opened.port;
    if (!port->SetupComm(kQueueSize, kQueueSize) || !port->SetCommState(probe) ||
        !port->SetCommTimeouts(ProbeTimeouts())) {
      port->CloseHandle();
      link_.DelayWithMessages(kPauseAfterRefusalMs);
      continue;
    }
    doc.m_hPort = port;
    doc.m_bPortOpen = 1;
    doc.m_dcb = probe;
    if (ModemAnswers()) {
      doc.m_anPortActive[k] = n;
      doc.m_astrPortNames[k] = name;
      DescribeProbedModem(k, name);
      ++k;
      doc.m_nPortCount = k;
      found = true;
    }
    port->CloseHandle();
    doc.m_hPort.reset();
    doc.m_bPortOpen = 0;
    link_.DelayWithMessages(kPauseAfterPortMs);
  }
  link_.m_bProbing = 0;
  ctx_.app.m_bDiscoveryDone = 1;
  if (notice) ctx_.ui.ProbingNoticeDestroy();
  return found;
}

void PortProber::DescribeProbedModem(int nIndex, const std::string& strPort) {
  CZefraDoc& doc = ctx_.doc;
  std::string label;
  validator_.m_bModemUnchecked = 0;
  if (validator_.ValidateModem() && !validator_.m_bModemUnchecked) {
    label += doc.m_strBrandName + " " + doc.m_strProductName + " ";
    doc.m_abRackPort[nIndex] = 1;
    doc.m_bRackModemsPresent = 1;
  } else {
    label += "Unknown Modem ";
    doc.m_abRackPort[nIndex] = 0;
  }
  label += "on " + strPort;
  doc.m_astrLineNames[nIndex] = label;
}

}  // namespace zefra
