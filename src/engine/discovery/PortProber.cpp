#include "discovery/PortProber.h"

#include <map>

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

// What one probe has found and left to tell, over its waves.
struct PortProber::Tally {
  int k = 0;
  bool found = false;
  struct Seen {
    std::string name, shown;  // "COM1", "COM1 (/dev/ttyUSB0)"
  };
  std::map<std::string, Seen> devices;  // by identity, the first name each device was met as
};

bool PortProber::Probe(const std::vector<int>& portNumbers, bool named) {
  CZefraDoc& doc = ctx_.doc;
  const bool notice = ctx_.ui.ProbingNoticeCreate();  // probing goes on without it
  link_.m_bProbing = 1;
  doc.m_bRackModemsPresent = 0;

  // As many ports as this process may hold open are probed at once; the rest follow when
  // those have closed.
  Tally tally;
  for (size_t next = 0; next < portNumbers.size();) {
    next = ProbeWave(portNumbers, next, named, tally);
    if (doc.m_bAbortRequested || ctx_.ui.ProbingCancelled()) break;  // what was found stays
  }

  link_.m_bProbing = 0;
  ctx_.app.m_bDiscoveryDone = 1;
  if (notice) ctx_.ui.ProbingNoticeDestroy();
  return tally.found;
}

size_t PortProber::ProbeWave(const std::vector<int>& portNumbers, size_t first, bool named,
                             Tally& tally) {
  CZefraDoc& doc = ctx_.doc;
  const LineConfig probe = ProbeLineConfig();

  // Every port of the wave is opened now and its dialogue runs beside the others'; what each
  // one had to tell, and its place in the modem list, follow in the order of the ports.
  struct Probed {
    std::string name;
    int number = 0;
    OpenResult opened;   // the failure to tell, when it did not open
    std::string sameAs;  // told instead: the port's device was met under another name
    std::unique_ptr<ProbeDialogue> dialogue;
  };
  std::vector<Probed> probed;
  DialogueRunner runner(ctx_.ui, ctx_.clock, doc.m_bAbortRequested);
  // The person stopped the probe: every port unwinds as on an abort, and what was found stays.
  runner.StopWhen([this] { return ctx_.ui.ProbingCancelled(); });
  std::vector<size_t> ofSession;
  size_t next = first;
  for (; next < portNumbers.size(); ++next) {
    Probed p;
    p.number = portNumbers[next];
    p.name = "COM" + std::to_string(p.number);
    // One device under two names (a link) is one port: probed once, under its first name.
    const SerialPortFactory::DeviceIdentity id = ctx_.ports.IdentifyDevice(p.name);
    const std::string shown = p.name + " (" + id.device + ")";
    if (const auto seen = tally.devices.find(id.key);
        !id.key.empty() && seen != tally.devices.end()) {
      if (seen->second.name == p.name) continue;  // the same name again
      p.sameAs = shown + " is the same device as " + seen->second.shown + "; it is counted once";
      probed.push_back(std::move(p));
      continue;
    }
    p.opened = ctx_.ports.Open(p.name);
    // No descriptor left: the ports open now are probed first, this one after they closed.
    if (p.opened.outOfDescriptors && !ofSession.empty()) break;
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
    if (!id.key.empty()) tally.devices.emplace(id.key, Tally::Seen{p.name, shown});
    probed.push_back(std::move(p));
  }

  size_t told = 0;
  // The ports before `upTo` that were not probed are told in their place.
  auto tellUnprobed = [&](size_t upTo) {
    for (; told < upTo; ++told) {
      const Probed& p = probed[told];
      if (p.sameAs.empty()) link_.Notices().Tell(p.opened);
      else link_.Notices().Tell(p.sameAs);
    }
  };
  runner.Run([&](const DialogueRunner::Finished& f) {
    const size_t at = ofSession[f.index];
    tellUnprobed(at);
    ++told;
    const ProbeDialogue& d = *probed[at].dialogue;
    DialogueRunner::Tell(ctx_.ui, f.told);
    if (d.Unchecked()) validator_.m_bModemUnchecked = 1;
    if (!d.Answered() || tally.k >= kMaxPorts) return;
    doc.m_anPortActive[tally.k] = probed[at].number;
    doc.m_astrPortNames[tally.k] = probed[at].name;
    StoreLabel(tally.k, probed[at].name, d.Identified());
    ++tally.k;
    doc.m_nPortCount = tally.k;
    tally.found = true;
  });
  tellUnprobed(probed.size());
  return next;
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
