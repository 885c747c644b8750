#include "protocols/RackLink.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"
#include "serial/DialogueRunner.h"
#include "serial/SerialLink.h"
#include "serial/SerialPort.h"

namespace zefra {

namespace {

constexpr uint32_t kShortfallBudgetMs = 3000;
constexpr uint32_t kReadChunk = 1024;
// A port that took nothing is offered the rest again after this long: a full output queue
// gives no event when room comes back.
constexpr uint32_t kWriteRetryMs = 2;

int PortCount(const CZefraDoc& doc) { return std::clamp(doc.m_nPortCount, 0, kMaxPorts); }

// One wait for the answers on one port.
class AnswerDialogue : public PortDialogue {
 public:
  AnswerDialogue(const std::vector<std::string>& answers, double timeoutMs)
      : answers_(answers), timeoutMs_(timeoutMs) {}
  DialogueStep Next(int last) override {
    if (asked_) return DialogueStep::Done(last);
    asked_ = true;
    return DialogueStep::Wait(answers_, timeoutMs_);
  }

 private:
  const std::vector<std::string>& answers_;
  double timeoutMs_;
  bool asked_ = false;
};

// The modem's refusal: a port that says it has failed, whatever it says after.
const char* const kAnswerError = "ERROR";

}  // namespace

RackLink::RackLink(EngineContext& ctx, SerialLink& link) : ctx_(ctx), link_(link) {}

PortTrail RackLink::Here() const {
  const UpgradeTrail& trail = ctx_.trail;
  PortTrail where;
  where.command = trail.command;
  where.image = trail.image;
  where.imageLine = trail.imageLine;
  where.imageEnded = trail.imageEnded;
  return where;
}

bool RackLink::WriteToRackModems(uint32_t cb, const char* pData) {
  CZefraDoc& doc = ctx_.doc;
  if (!doc.m_bPortOpen || doc.m_bAbortRequested) return true;
  UpgradeTrail& trail = ctx_.trail;
  if (!trail.inImage) {
    // A command after an image is the step the run is at now.
    trail.command.assign(pData, cb);
    trail.imageLine = 0;
  }
  bool anyTook = false;
  for (int k = 0; k < PortCount(doc); ++k) {
    if (!doc.m_anPortActive[k]) continue;
    // The events pumped after the last port's write may have asked to abort: the ports
    // not yet written get nothing, and keep their place.
    if (doc.m_bAbortRequested) return true;
    SerialPort* port = doc.m_ahRackPort[k].get();
    if (!port) {
      PortTrail where = Here();
      where.portFault = "the port is not open";
      link_.DropRackPort(k, where);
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
    if (sent >= cb) {
      anyTook = true;
    } else {
      PortTrail where = Here();
      where.writeRefused = true;
      where.portLost = port->IsLost();
      link_.DropRackPort(k, where);
    }
  }
  return anyTook;
}

int RackLink::WaitForRackResponse(uint32_t nCount, ModemResponse* pResponses,
                                  double dTimeoutMs) {
  CZefraDoc& doc = ctx_.doc;
  lastAnswer_.fill(-1);
  if (!doc.m_bPortOpen || doc.m_bAbortRequested) return -1;
  std::vector<std::string> answers;
  for (uint32_t i = 0; i < nCount; ++i)
    answers.emplace_back(pResponses[i].pszText, static_cast<size_t>(pResponses[i].nLength));
  // An "ERROR" is never a port's success, even when the awaited answer follows it.
  const int refusal = static_cast<int>(answers.size());
  answers.emplace_back(kAnswerError);
  // Every active port waits at once, each the whole time-out: no port's answer waits for
  // another port's time-out to pass.
  std::vector<AnswerDialogue> dialogues;
  dialogues.reserve(static_cast<size_t>(PortCount(doc)));
  std::vector<int> ofSession;
  DialogueRunner runner(ctx_.ui, ctx_.clock, doc.m_bAbortRequested);
  for (int k = 0; k < PortCount(doc); ++k) {
    if (!doc.m_anPortActive[k]) continue;
    dialogues.emplace_back(answers, dTimeoutMs);
    runner.Add(doc.m_ahRackPort[k], dialogues.back());
    ofSession.push_back(k);
  }
  bool anyAnswered = false;
  runner.Run([&](const DialogueRunner::Finished& f) {
    const int k = ofSession[f.index];
    const bool answered = f.result >= 0 && f.result != refusal;
    lastAnswer_[k] = answered ? f.result : -1;
    if (answered) anyAnswered = true;
    // An abort is nobody's fault: the ports keep their place.
    if (answered || doc.m_bAbortRequested) return;
    PortTrail where = Here();
    where.heard = f.heard;
    where.awaited.assign(answers.begin(), answers.begin() + refusal);
    where.waitedMs = static_cast<uint32_t>(std::max(0.0, dTimeoutMs));
    where.portLost = doc.m_ahRackPort[k] && doc.m_ahRackPort[k]->IsLost();
    link_.DropRackPort(k, where);
  });
  if (!ofSession.empty()) doc.m_hPort = doc.m_ahRackPort[ofSession.back()];
  if (doc.m_bAbortRequested) return -1;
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
