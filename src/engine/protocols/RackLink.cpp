#include "protocols/RackLink.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"
#include "serial/SerialLink.h"
#include "serial/SerialPort.h"

namespace zefra {

namespace {

constexpr uint32_t kShortfallBudgetMs = 3000;
constexpr double kFurtherPortTimeoutMs = 5000;
constexpr uint32_t kReadChunk = 1024;
// A port that took nothing is offered the rest again after this long: a full output queue
// gives no event when room comes back.
constexpr uint32_t kWriteRetryMs = 2;

int PortCount(const CZefraDoc& doc) { return std::clamp(doc.m_nPortCount, 0, kMaxPorts); }

void DropOut(CZefraDoc& doc, int k) {
  doc.m_anPortSaved[k] = doc.m_anPortActive[k];
  doc.m_anPortActive[k] = 0;
}

}  // namespace

RackLink::RackLink(EngineContext& ctx, SerialLink& link) : ctx_(ctx), link_(link) {}

bool RackLink::WriteToRackModems(uint32_t cb, const char* pData) {
  CZefraDoc& doc = ctx_.doc;
  if (!doc.m_bPortOpen || doc.m_bAbortRequested) return true;
  bool anyTook = false;
  for (int k = 0; k < PortCount(doc); ++k) {
    if (!doc.m_anPortActive[k]) continue;
    // The events pumped after the last port's write may have asked to abort: the ports
    // not yet written get nothing, and keep their place.
    if (doc.m_bAbortRequested) return true;
    SerialPort* port = doc.m_ahRackPort[k].get();
    if (!port) {
      DropOut(doc, k);
      continue;
    }
    port->ClearCommError();
    uint32_t sent = port->WriteFile(pData, cb);
    if (sent < cb) {
      const uint32_t start = ctx_.clock.GetTickCount();
      while (sent < cb && !port->IsLost()) {
        if (doc.m_bAbortRequested) return true;
        port->ClearCommError();
        const uint32_t took = port->WriteFile(pData + sent, cb - sent);
        sent += took;
        ctx_.ui.PumpWaitingMessages();
        const uint32_t elapsed = ctx_.clock.GetTickCount() - start;
        if (sent >= cb || elapsed >= kShortfallBudgetMs) break;
        if (took == 0) ctx_.ui.WaitForEvents(-1, std::min(kShortfallBudgetMs - elapsed, kWriteRetryMs));
      }
    } else {
      ctx_.ui.PumpWaitingMessages();
    }
    if (sent >= cb) anyTook = true;
    else DropOut(doc, k);
  }
  return anyTook;
}

int RackLink::WaitForRackResponse(uint32_t nCount, ModemResponse* pResponses,
                                  double dTimeoutMs) {
  CZefraDoc& doc = ctx_.doc;
  lastAnswer_.fill(-1);
  if (!doc.m_bPortOpen || doc.m_bAbortRequested) return -1;
  double timeout = dTimeoutMs;
  bool anyAnswered = false;
  for (int k = 0; k < PortCount(doc); ++k) {
    if (!doc.m_anPortActive[k]) continue;
    // An abort is nobody's fault: the ports not yet asked keep their place.
    if (doc.m_bAbortRequested) return -1;
    doc.m_hPort = doc.m_ahRackPort[k];
    const int r = link_.WaitForResponse(nCount, pResponses, timeout);
    timeout = std::min(timeout, kFurtherPortTimeoutMs);
    lastAnswer_[k] = r;
    if (r >= 0) {
      anyAnswered = true;
    } else if (doc.m_bAbortRequested) {
      return -1;
    } else {
      DropOut(doc, k);
    }
  }
  return anyAnswered ? 0 : -1;
}

int RackLink::DrainRackModems(uint32_t cb) {
  CZefraDoc& doc = ctx_.doc;
  const uint32_t chunk = std::min(cb, kReadChunk);
  if (chunk == 0) return 0;
  char scratch[kReadChunk];
  for (int k = 0; k < PortCount(doc); ++k) {
    if (!doc.m_anPortActive[k] || !doc.m_ahRackPort[k]) continue;
    SerialPort& port = *doc.m_ahRackPort[k];
    while (port.ReadFile(scratch, chunk) > 0) {
    }
  }
  return 0;
}

void RackLink::ReopenRackPorts() {
  CZefraDoc& doc = ctx_.doc;
  for (int k = 0; k < PortCount(doc); ++k) {
    PortHandle& h = doc.m_ahRackPort[k];
    if (!doc.m_anPortActive[k] || !h) continue;
    h->ClearCommError();
    h->CloseHandle();
    h.reset();
  }
  doc.m_hPort.reset();
  link_.DelayWithMessages(500);
  doc.m_bPortOpen = 0;
  link_.m_bQuietReopen = 1;
  // A port that does not open again drops out in the set-up, so the port report names it.
  link_.OpenModemPort();
  link_.m_bQuietReopen = 0;
}

}  // namespace zefra
