#include "discovery/PortProber.h"

#include "core/AppState.h"
#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "discovery/ModemValidator.h"
#include "package/ZefraDoc.h"
#include "discovery/ProbeDialogue.h"
#include "serial/DialogueRunner.h"
#include "serial/LineSettings.h"
#include "serial/SerialLink.h"
#include "serial/SerialPort.h"

namespace zefra {

namespace {
constexpr uint32_t kQueueSize = 4096;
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

bool PortProber::Probe(const std::vector<int>& portNumbers, bool named) {
  CZefraDoc& doc = ctx_.doc;
  const bool notice = ctx_.ui.ProbingNoticeCreate();  // probing goes on without it
  link_.m_bProbing = 1;
  doc.m_bRackModemsPresent = 0;
  const LineConfig probe = ProbeLineConfig();

  // Every port is opened now and its dialogue runs beside the others'; what each one had to
  // tell, and its place in the modem list, follow in the order of the ports.
  struct Probed {
    std::string name;
    int number = 0;
    OpenResult opened;  // the failure to tell, when it did not open
    std::unique_ptr<ProbeDialogue> dialogue;
  };
  std::vector<Probed> probed;
  DialogueRunner runner(ctx_.ui, ctx_.clock, doc.m_bAbortRequested);
  // The person stopped the probe: every port unwinds as on an abort, and what was found stays.
  runner.StopWhen([this] { return ctx_.ui.ProbingCancelled(); });
  std::vector<size_t> ofSession;
  for (int n : portNumbers) {
    Probed p;
    p.number = n;
    p.name = "COM" + std::to_string(n);
    p.opened = ctx_.ports.Open(p.name);
    if (PortHandle port = p.opened.port) {
      p.opened.port.reset();
      const bool configured = port->SetupComm(kQueueSize, kQueueSize) &&
                              port->SetCommState(probe) &&
                              port->SetCommTimeouts(ProbeTimeouts());
      if (!configured) port->CloseHandle();
      p.dialogue = std::make_unique<ProbeDialogue>(
          doc, configured ? ProbeDialogue::Start::Configured : ProbeDialogue::Start::Refused);
      ofSession.push_back(probed.size());
      runner.Add(configured ? port : PortHandle(), *p.dialogue);
    } else if (!named && p.opened.failure == OpenFailure::NotPresent) {
      continue;
    }
    probed.push_back(std::move(p));
  }

  int k = 0;
  bool found = false;
  size_t told = 0;
  // The ports before `upTo` that did not open are told in their place.
  auto tellUnopened = [&](size_t upTo) {
    for (; told < upTo; ++told) link_.Notices().Tell(probed[told].opened);
  };
  runner.Run([&](const DialogueRunner::Finished& f) {
    const size_t at = ofSession[f.index];
    tellUnopened(at);
    ++told;
    const ProbeDialogue& d = *probed[at].dialogue;
    DialogueRunner::Tell(ctx_.ui, f.told);
    if (d.Unchecked()) validator_.m_bModemUnchecked = 1;
    if (!d.Answered() || k >= kMaxPorts) return;
    doc.m_anPortActive[k] = probed[at].number;
    doc.m_astrPortNames[k] = probed[at].name;
    StoreLabel(k, probed[at].name, d.Identified());
    ++k;
    doc.m_nPortCount = k;
    found = true;
  });
  tellUnopened(probed.size());

  link_.m_bProbing = 0;
  ctx_.app.m_bDiscoveryDone = 1;
  if (notice) ctx_.ui.ProbingNoticeDestroy();
  return found;
}

void PortProber::StoreLabel(int nIndex, const std::string& strPort, bool identified) {
  CZefraDoc& doc = ctx_.doc;
  std::string label;
  if (identified) {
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

void PortProber::DescribeProbedModem(int nIndex, const std::string& strPort) {
  validator_.m_bModemUnchecked = 0;
  const bool accepted = validator_.ValidateModem() != 0;
  StoreLabel(nIndex, strPort, accepted && !validator_.m_bModemUnchecked);
}

}  // namespace zefra
