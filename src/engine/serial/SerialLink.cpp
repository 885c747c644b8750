/*
 * Drives the modem port of an upgrade run through the document held in the engine context.
 * OpenModemPort opens one port or every active rack port, sizes their queues, applies the line
 * settings and walks the baud indexes, then records the chosen port in m_hPort with m_bPortOpen
 * set. WriteToModem, ReadAvailable and WaitForResponse move bytes over that port and feed the
 * context's upgrade trail with the command sent, the bytes heard and the answers awaited. Every
 * wait reads the clock, pumps the front end's events and sleeps in WaitForEvents; ObservedTurn
 * cuts those sleeps to a second while a wait observer is set. CloseModemPort and CloseAllOpened
 * empty m_hPort and clear m_bPortOpen, CloseModemPort only when its close succeeded.
 */
#include "serial/SerialLink.h"

#include <algorithm>
#include <cstring>

#include "core/Clock.h"
#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"
#include "serial/LineComPortOpener.h"
#include "serial/LineSettings.h"
#include "serial/SerialPort.h"

namespace zefra {

namespace {

// Both the input and the output queue of each port are given this size by OpenModemPort.
constexpr uint32_t kQueueSize = 4096;
// Size of the stack scratch buffer that read bytes pass through to the trail, and so the cap on
// each single ReadFile call.
constexpr uint32_t kReadChunk = 1024;
// A write turn that moved nothing sleeps this long before trying again: the port gives no
// event for "room again", and the per-byte budget is far longer.
constexpr uint32_t kWriteRetryMs = 2;
// A refused open of a device that has just appeared is tried again this often, this long.
constexpr uint32_t kOpenRetryMs = 100;
// At most 10 retries after the first refusal, so about one extra second of waiting (10 × 100 ms)
// before the failure is told.
constexpr int kOpenRetries = 10;

// The time left until the clock reads past the deadline.
uint32_t TimeLeft(uint32_t now, uint32_t deadline) {
  // The +1 lets the loops, which end only once now > deadline, sleep past the deadline: now 100,
  // deadline 105 gives 6. The largest value is returned unchanged so it cannot wrap to 0.
  uint32_t left = deadline - now;
  return left == kMaxDword ? left : left + 1;
}

}  // namespace

SerialLink::SerialLink(EngineContext& ctx, LineComPortOpener* opener)
    : ctx_(ctx), opener_(opener), notices_(ctx.ui) {}

// On a port that is closed or missing, or a run being aborted, it returns true without writing.
// The caller learns of an abort from the flag, not from this result.
bool SerialLink::WriteToModem(uint32_t cb, const char* pData) {
  CZefraDoc& doc = ctx_.doc;
  if (!doc.m_bPortOpen || doc.m_bAbortRequested) return true;
  PortHandle port = doc.m_hPort;
  if (!port) return true;

  // After a loss the trail keeps where the run was when the port went.
  UpgradeTrail scratch;
  // Once the trail has recorded a lost port, later writes fill a throw-away trail, so the record
  // of where the loss happened is kept.
  UpgradeTrail& trail = ctx_.trail.portLost ? scratch : ctx_.trail;
  trail.port = port->Name();
  if (!trail.inImage) {
    // A command after an image is the step the run is at now.
    trail.command.assign(pData, cb);
    trail.imageLine = 0;
  }
  trail.heard.clear();
  trail.writeRefused = false;

  uint32_t timeout;
  // Probing budget example: a 40-byte command gets 80 ms. A 0-byte write while probing gets
  // deadline == start, so it skips the loop and returns true.
  if (m_bProbing) timeout = 2 * cb;
  else timeout = doc.m_nModemFamily == kFamilyTessin ? 8000 : 3000;

  port->ClearCommError();
  const uint32_t start = ctx_.clock.GetTickCount();
  const uint32_t deadline = start + timeout;
  uint32_t sent = 0;
  // A deadline that wrapped past 2^32 skips the turns entirely. Unless probing, only the single
  // last write below is then tried.
  if (deadline > start) {
    for (;;) {
      if (doc.m_bAbortRequested) break;
      if (sent >= cb) return true;
      // Each turn reads the error mask again. While TxFull is set nothing is written, so a full
      // output queue costs one sleep instead of a blocked WriteFile.
      const uint32_t mask = port->ClearCommError();
      uint32_t accepted = 0;
      if (!(mask & CommError::TxFull)) {
        accepted = port->WriteFile(pData + sent, cb - sent);
        sent += accepted;
      }
      const uint32_t now = ctx_.clock.GetTickCount();
      ctx_.ui.PumpWaitingMessages();
      // The time is read before events are pumped, so handlers that run inside the pump cannot
      // stretch this turn's check.
      if (now >= deadline || port->IsLost()) break;
      // A turn that wrote nothing sleeps at most kWriteRetryMs, or less when the deadline is
      // nearer.
      if (sent < cb && accepted == 0 && !doc.m_bAbortRequested)
        ctx_.ui.WaitForEvents(-1, std::min(deadline - now, kWriteRetryMs));
    }
  }
  // An aborted run writes nothing more; the caller sees the abort flag.
  if (sent >= cb || doc.m_bAbortRequested) return true;
  // While probing, a budget that ran out means failure, with no last attempt. A silent port is
  // then given up quickly.
  if (m_bProbing) return false;
  port->ClearCommError();
  sent += port->WriteFile(pData + sent, cb - sent);
  // Clears the sticky error bits left by the last write before the trail records whether the write
  // was refused.
  GetPortErrors();
  trail.writeRefused = sent < cb;
  if (port->IsLost()) ctx_.trail.portLost = true;
  return sent >= cb;
}

uint32_t SerialLink::ReadAvailable(uint32_t cbMax, char* pBuf) {
  CZefraDoc& doc = ctx_.doc;
  // Also returns 0 while aborting, so DiscardInput, which loops until 0, ends at once then.
  if (!doc.m_bPortOpen || doc.m_bAbortRequested || !doc.m_hPort) return 0;
  SerialPort& port = *doc.m_hPort;
  // The error mask is cleared even when cbMax is 0.
  port.ClearCommError();
  if (cbMax == 0) return 0;
  char scratch[kReadChunk];
  uint32_t total = 0;
  // Worked example: cbMax 2500 with plenty waiting reads 1024, 1024 and 452 bytes. The loop stops
  // at the first read that returns 0.
  while (total < cbMax) {
    const uint32_t n = port.ReadFile(scratch, std::min(cbMax - total, kReadChunk));
    if (n == 0) break;
    ctx_.trail.Heard(scratch, n);
    std::memcpy(pBuf + total, scratch, n);
    total += n;
  }
  return total;
}

void SerialLink::DiscardInput() {
  char scratch[kReadChunk];
  while (ReadAvailable(kReadChunk, scratch) > 0) {
  }
}

bool SerialLink::PurgeOutput() {
  CZefraDoc& doc = ctx_.doc;
  if (!doc.m_bPortOpen || !doc.m_hPort) return false;
  return doc.m_hPort->PurgeOutput();
}

uint32_t SerialLink::GetPortErrors() {
  PortHandle port = ctx_.doc.m_hPort;
  return port ? port->ClearCommError() : 0;
}

void SerialLink::DelayWithMessages(uint32_t dwMs) {
  CZefraDoc& doc = ctx_.doc;
  if (doc.m_bAbortRequested) return;
  const uint32_t start = ctx_.clock.GetTickCount();
  const uint32_t deadline = start + dwMs;
  // A pause whose deadline would wrap past 2^32 returns at once, without pumping events.
  if (deadline < start) return;
  for (;;) {
    if (doc.m_bAbortRequested) return;
    const uint32_t now = ctx_.clock.GetTickCount();
    ctx_.ui.PumpWaitingMessages();
    // Ends only once now is past the deadline, so a pause of dwMs lasts at least dwMs + 1 ms by
    // the clock.
    if (now > deadline || doc.m_bAbortRequested) return;
    ctx_.ui.WaitForEvents(-1, ObservedTurn(now, deadline));
  }
}

void SerialLink::PumpWaitingMessages() { ctx_.ui.PumpWaitingMessages(); }

uint32_t SerialLink::ObservedTurn(uint32_t now, uint32_t deadline) {
  const uint32_t left = TimeLeft(now, deadline);
  if (!waitObserver_) return left;
  // The observer is told deadline - now, which is one less than the sleep bound TimeLeft would
  // give.
  waitObserver_(deadline - now);
  return std::min<uint32_t>(left, 1000);
}

int SerialLink::WaitForResponse(uint32_t nCount, ModemResponse* pResponses, double dTimeoutMs) {
  return WaitForResponse(nCount, pResponses, dTimeoutMs, nullptr);
}

int SerialLink::WaitForResponse(uint32_t nCount, ModemResponse* pResponses, double dTimeoutMs,
                                const std::function<void(char)>& seen) {
  CZefraDoc& doc = ctx_.doc;
  if (!doc.m_bPortOpen || doc.m_bAbortRequested || nCount == 0 || !doc.m_hPort) return -1;
  PortHandle port = doc.m_hPort;
  // Match progress is reset for every answer, so partial matches from an earlier wait with the
  // same objects cannot carry over.
  for (uint32_t i = 0; i < nCount; ++i) pResponses[i].nMatched = 0;
  port->ClearCommError();

  uint32_t timeout = 0;
  // Negative or NaN timeouts become 0; huge ones become kMaxDword. With kMaxDword the deadline
  // lands at start - 1 (start 1000 gives 999), so the wait below does not run at all. A timeout of
  // 0 still gets at least one turn.
  if (dTimeoutMs >= static_cast<double>(kMaxDword)) timeout = kMaxDword;
  else if (dTimeoutMs > 0) timeout = static_cast<uint32_t>(dTimeoutMs);
  const uint32_t start = ctx_.clock.GetTickCount();
  const uint32_t deadline = start + timeout;
  UpgradeTrail& trail = ctx_.trail;
  trail.awaited.clear();
  if (deadline >= start) {
    while (!doc.m_bAbortRequested) {
      char c;
      if (port->ReadFile(&c, 1) == 1) {
        if (seen) seen(c);
        trail.Heard(&c, 1);
        // The answers are checked in array order on each byte, so when two complete on the same
        // byte the lower index wins.
        for (uint32_t i = 0; i < nCount; ++i)
          if (pResponses[i].Offer(c)) return static_cast<int>(i);
        // The clock is read only on an empty read, so a steady stream of bytes never reaches the
        // time-out check.
        continue;
      }
      const uint32_t now = ctx_.clock.GetTickCount();
      ctx_.ui.PumpWaitingMessages();
      // Clears the sticky error bits each idle turn, so a line error does not stay pending over
      // the whole wait.
      port->ClearCommError();
      if (now > deadline || port->IsLost() || doc.m_bAbortRequested) break;
      ctx_.ui.WaitForEvents(port->WaitDescriptor(), ObservedTurn(now, deadline));
    }
  }
  GetPortErrors();
  // A failed wait is written into the trail only when not aborting and no loss is already noted,
  // so the first loss and what was awaited then stay recorded.
  if (!doc.m_bAbortRequested && !trail.portLost) {
    trail.portLost = port->IsLost();
    for (uint32_t i = 0; i < nCount; ++i)
      trail.awaited.emplace_back(pResponses[i].pszText, static_cast<size_t>(pResponses[i].nLength));
    trail.waitedMs = timeout;
  }
  return -1;
}

bool SerialLink::CloseModemPort() {
  CZefraDoc& doc = ctx_.doc;
  if (doc.m_hPort) {
    doc.m_hPort->ClearCommError();
    // A failed close returns with m_hPort and m_bPortOpen untouched. A document with no port is
    // still marked closed.
    if (!doc.m_hPort->CloseHandle()) return false;
  }
  doc.m_hPort.reset();
  doc.m_bPortOpen = 0;
  return true;
}

OpenResult SerialLink::OpenPortByName(const std::string& name) {
  OpenResult result = ctx_.ports.Open(name);
  // Retries only while the factory says the refusal may pass (retrySoon). An abort during the
  // pause ends the retries and keeps the last result.
  for (int attempt = 0; !result.port && result.retrySoon && attempt < kOpenRetries; ++attempt) {
    DelayWithMessages(kOpenRetryMs);
    if (ctx_.doc.m_bAbortRequested) break;
    result = ctx_.ports.Open(name);
  }
  if (!result.port) notices_.Tell(result);
  return result;
}

void SerialLink::PortError(const std::string& text) {
  ctx_.ui.MessageBox(text, "Port Error", MsgButtons::Ok, MsgIcon::None);
}

void SerialLink::ShowOpenFailure(const OpenResult& result) {
  // A failure result that gives no reason is shown as OpenFailure::Other, so a text is always
  // chosen.
  PortError(OpenFailureText(result.failure == OpenFailure::None ? OpenFailure::Other
                                                                 : result.failure));
}

// A failed close does not stop the others: every active rack port is closed and emptied, and false
// reports that any close failed. m_hPort is emptied and the open flag cleared even when a close
// failed.
bool SerialLink::CloseAllOpened(bool rack) {
  CZefraDoc& doc = ctx_.doc;
  bool ok = true;
  if (rack) {
    const int count = std::clamp(doc.m_nPortCount, 0, kMaxPorts);
    for (int k = 0; k < count; ++k) {
      PortHandle& h = doc.m_ahRackPort[k];
      if (!doc.m_anPortActive[k] || !h) continue;
      h->ClearCommError();
      if (!h->CloseHandle()) ok = false;
      h.reset();
    }
  } else if (doc.m_hPort) {
    doc.m_hPort->ClearCommError();
    if (!doc.m_hPort->CloseHandle()) ok = false;
  }
  doc.m_hPort.reset();
  doc.m_bPortOpen = 0;
  return ok;
}

template <typename Op>
bool SerialLink::ApplyToPorts(bool rack, PortHandle& single, Op op) {
  CZefraDoc& doc = ctx_.doc;
  // Single mode needs a port and op's success. Nothing is dropped or closed there.
  if (!rack) return single && op(*single);
  bool any = false;
  const int count = std::clamp(doc.m_nPortCount, 0, kMaxPorts);
  for (int k = 0; k < count; ++k) {
    PortHandle& h = doc.m_ahRackPort[k];
    if (!doc.m_anPortActive[k] || !h) continue;
    if (op(*h)) {
      any = true;
      // The last port that accepted op becomes the one passed back, so the caller's single port
      // stays a live rack port.
      single = h;
    } else {
      PortTrail where;
      where.portFault = "the port refused its settings";
      // A port that refuses is dropped, then closed and emptied in the table, so later passes skip
      // it.
      DropRackPort(k, where);
      h->CloseHandle();
      h.reset();
    }
  }
  return any;
}

void SerialLink::DropRackPort(int k, PortTrail where) {
  // The modem on it answered detection, so it counts as failed, not as never there; the run
  // that ends takes it back into the set for the next run.
  CZefraDoc& doc = ctx_.doc;
  // The active value moves to the saved slot, so the run can restore it later. Clearing the active
  // entry is what makes every loop over the rack skip this port.
  doc.m_anPortSaved[k] = doc.m_anPortActive[k];
  doc.m_anPortActive[k] = 0;
  where.port = doc.m_astrPortNames[k];
  ctx_.trail.dropped.push_back(std::move(where));
}

bool SerialLink::HandshakeAtf() {
  static const char kAtf[] = "at&f\r\n";
  ModemResponse ok("OK\r\n");
  for (int attempt = 0; attempt < 2; ++attempt) {
    // kAtf is 6 bytes once the terminator is left out. The write's result is ignored, and only an
    // OK within 2000 ms counts, on either of 2 tries.
    WriteToModem(sizeof kAtf - 1, kAtf);
    if (WaitForResponse(1, &ok, 2000) == 0) return true;
  }
  return false;
}

void SerialLink::OpenModemPort() {
  CZefraDoc& doc = ctx_.doc;
  const int family = doc.m_nModemFamily;
  const bool rack = family == kFamilyCalvent;
  const bool velomaOrRack = family == kFamilyVeloma || rack;
  // Once the run was asked to abort no port is opened (an open raises DTR), not even one
  // that a reopen in the middle of the run has just closed.
  if (doc.m_bAbortRequested) return;

  // A quiet reopen keeps the notices gathered so far and logs nothing.
  if (!m_bQuietReopen) {
    ctx_.ui.AppendLogLine(rack ? "Setting up modem ports" : "Setting up modem port");
    notices_.Reset();  // the run's log starts afresh
  }

  // A port left open is closed first.
  const bool wasOpen = doc.m_bPortOpen != 0;
  // wasOpen is kept for the failed auto-baud case, which then closes everything instead of keeping
  // the last setting.
  if (doc.m_bPortOpen) {
    if (!CloseModemPort()) {
      PortError("Error trying to close Comport");
      return;
    }
  }

  // Open.
  PortHandle port;
  // Tells "no active rack entries" apart from "entries that all failed". Only the latter shows an
  // open failure here; with no entries, the queue step below fails instead.
  bool anyRackEntry = false;
  if (rack) {
    OpenResult lastFailure;
    const int count = std::clamp(doc.m_nPortCount, 0, kMaxPorts);
    for (int k = 0; k < count; ++k) {
      if (!doc.m_anPortActive[k]) continue;
      anyRackEntry = true;
      OpenResult r = OpenPortByName(doc.m_astrPortNames[k]);
      if (r.port) {
        doc.m_ahRackPort[k] = r.port;
        // port ends up as the last rack port that opened.
        port = r.port;
      } else {
        PortTrail where;
        where.portFault = m_bQuietReopen ? "the port did not open again" : "the port did not open";
        DropRackPort(k, where);
        lastFailure = r;
      }
    }
    if (anyRackEntry && !port) {
      // Not one rack port opened: a failed open, as for a single port.
      ShowOpenFailure(lastFailure);
      return;
    }
  } else {
    OpenResult r;
    // Open modes other than 3 and 4 leave this preset failure, which is then shown.
    r.failure = OpenFailure::Other;
    if (doc.m_nPortOpenMode == 3) {
      r = OpenPortByName(doc.m_strPortName);
      // The PC-card pause comes before the open result is checked, so it happens even when the
      // open failed.
      if (family == kFamilyPcCard) DelayWithMessages(2000);
    } else if (doc.m_nPortOpenMode == 4) {
      if (opener_ && opener_->OpenLineComPort(doc.m_nSelectedModemIndex) == 1) {
        if (doc.m_bWin98OrNT) {
          DelayWithMessages(2500);
          if (doc.m_bAbortRequested) return;
          r = OpenPortByName(doc.m_strPortName);
        } else if (doc.m_hPort) {
          // Without a fresh open by name, the handle already held in m_hPort is reused.
          r.port = doc.m_hPort;
          r.failure = OpenFailure::None;
        }
      }
    }
    if (!r.port) {
      ShowOpenFailure(r);
      return;
    }
    port = r.port;
  }

  // Queues.
  const bool queuesOk =
      rack ? anyRackEntry && ApplyToPorts(true, port, [](SerialPort& p) {
        return p.SetupComm(kQueueSize, kQueueSize);
      })
           : port->SetupComm(kQueueSize, kQueueSize);
  if (!queuesOk) {
    PortError("Error setting up Port");
    doc.m_bAbortRequested = 1;
    if (rack) CloseAllOpened(true);
    else port->CloseHandle();
    return;
  }

  // Line settings.
  LineConfig base;
  if (const char* error = BuildLineConfig(doc.m_nParityIndex, doc.m_nDataBitsIndex,
                                          doc.m_nStopBitsIndex, doc.m_nFlowControlIndex, base)) {
    PortError(error);
    doc.m_bAbortRequested = 1;
    if (rack) CloseAllOpened(true);
    else port->CloseHandle();
    return;
  }
  // Set by every set-up; only a pass at the 115200 index clears it.
  m_bSlowLink = 1;

  // Baud selection.
  bool stopMark = false;
  bool recorded = false;  // the port is in m_hPort with m_bPortOpen set
  bool noteLogged = false;
  int i = doc.m_nBaudRateIndex;
  for (;;) {
    // A Veloma modem keeps the command of an earlier run at the other rates, but never none.
    if (family != kFamilyVeloma || doc.m_strDownloadCommand.empty())
      doc.m_strDownloadCommand = "AT%ROM\r\n";
    const BaudEntry* entry = FindBaudEntry(i);
    // An index with no table entry, reached either from settings or from stepping past the last
    // rate, closes everything and ends the set-up.
    if (!entry) {
      PortError("Unable to set baud");
      if (rack) {
        if (!CloseAllOpened(true)) PortError("Error closing port");
      } else {
        port->ClearCommError();
        if (!port->CloseHandle()) PortError("Error closing port");
        doc.m_hPort.reset();
        doc.m_bPortOpen = 0;
      }
      return;
    }
    uint32_t rate = entry->rate;
    switch (i) {
      case kBaudIndex19200:
        if (velomaOrRack) {
          doc.m_strDownloadCommand = "AT!FLASH\r\n";
          // stopMark is never cleared, so once set it holds for every later pass of this loop.
          stopMark = true;
        }
        break;
      case kBaudIndex38400:
        stopMark = true;
        break;
      case kBaudIndex115200:
        stopMark = true;
        if (velomaOrRack) doc.m_strDownloadCommand = "AT%ROM\r\n";
        m_bSlowLink = 0;
        break;
      case kBaudIndexAuto:
        rate = 19200;
        doc.m_bAutoConfigure = 1;
        // Auto is turned into the concrete 19200 index, so a saved index is never Auto again. For
        // Veloma, rack and Pramond, auto-configure is switched off and the first pass ends the
        // set-up.
        i = kBaudIndex19200;
        if (velomaOrRack || family == kFamilyPramond) {
          doc.m_strDownloadCommand = "AT!FLASH\r\n";
          stopMark = true;
          doc.m_bAutoConfigure = 0;
        }
        break;
      default:
        break;
    }
    LineConfig dcb = base;
    dcb.BaudRate = rate;
    const CommTimeouts timeouts = LinkTimeouts(entry->writeMultiplier);

    if (!ApplyToPorts(rack, port, [&](SerialPort& p) { return p.SetCommState(dcb); })) {
      PortError("Set Port State");
      doc.m_bAbortRequested = 1;
      // After an earlier pass recorded the port, a failure leaves it in m_hPort and open, with
      // only the abort flag raised.
      if (!recorded) {
        if (rack) CloseAllOpened(true);
        else port->CloseHandle();
      }
      return;
    }
    if (!ApplyToPorts(rack, port, [&](SerialPort& p) { return p.SetCommTimeouts(timeouts); })) {
      PortError("Set Time out");
      doc.m_bAbortRequested = 1;
      if (!recorded) {
        if (rack) CloseAllOpened(true);
        else port->CloseHandle();
      }
      return;
    }
    doc.m_hPort = port;
    doc.m_bPortOpen = 1;
    doc.m_dcb = dcb;
    recorded = true;
    ctx_.trail.portLost = false;  // a port opened (again): the trail follows it
    if (!noteLogged && !m_bQuietReopen) {
      const std::string note = port->ConfigNote();
      if (!note.empty()) ctx_.ui.AppendLogLine(note);
      noteLogged = true;
    }
    DelayWithMessages(100);

    // A fixed rate, or a quiet reopen, ends after one configured pass, without the AT&F handshake.
    if (!doc.m_bAutoConfigure || m_bQuietReopen) return;

    // An answer at a rate without stopMark moves on to the next index. An answer at a stop rate
    // keeps it; no answer at a non-stop rate keeps the rate just tried.
    if (HandshakeAtf()) {
      if (stopMark) {
        doc.m_nBaudRateIndex = i;
        doc.m_dcb = dcb;
        return;
      }
      ++i;
      continue;
    }
    if (!stopMark) {
      doc.m_nBaudRateIndex = i;
      doc.m_dcb = dcb;
      return;
    }
    PortError("Unable to auto baud modem");
    doc.m_bAbortRequested = 1;
    // A port that was open before this set-up is closed on failure. Otherwise the same
    // configuration is applied again and its index kept, with the abort flag still raised.
    if (wasOpen) {
      CloseAllOpened(rack);
      return;
    }
    if (ApplyToPorts(rack, port, [&](SerialPort& p) { return p.SetCommState(dcb); })) {
      doc.m_nBaudRateIndex = i;
      doc.m_dcb = dcb;
      return;
    }
    PortError("Set Port State");
    CloseAllOpened(rack);
    return;
  }
}

bool SerialLink::ResetBaudRate(uint32_t dwBaud) {
  CZefraDoc& doc = ctx_.doc;
  if (!doc.m_bPortOpen) return false;
  ctx_.ui.AppendLogLine("Resetting baud rate to 19,200bps");
  if (doc.m_nModemFamily == kFamilyCalvent) {
    bool any = false;
    const int count = std::clamp(doc.m_nPortCount, 0, kMaxPorts);
    for (int k = 0; k < count; ++k) {
      const PortHandle& h = doc.m_ahRackPort[k];
      if (!doc.m_anPortActive[k] || !h) continue;
      h->ClearCommError();
      LineConfig dcb;
      // A rack port whose state cannot be read is skipped. The call succeeds if any one port
      // accepted the new rate.
      if (!h->GetCommState(dcb)) continue;
      dcb.BaudRate = dwBaud;
      if (h->SetCommState(dcb)) any = true;
    }
    if (!any) {
      ctx_.ui.AppendLogLine("Baud rate setting failed");
      return false;
    }
  } else if (doc.m_hPort) {
    SerialPort& port = *doc.m_hPort;
    port.ClearCommError();
    LineConfig dcb;
    // When the state cannot be read, nothing is changed, yet completion is logged and true is
    // returned. The same holds when m_hPort is empty.
    if (port.GetCommState(dcb)) {
      dcb.BaudRate = dwBaud;
      if (!port.SetCommState(dcb)) {
        ctx_.ui.AppendLogLine("Baud rate setting failed");
        return false;
      }
    }
  }
  ctx_.ui.AppendLogLine("Baud rate setting completed");
  return true;
}

}  // namespace zefra
