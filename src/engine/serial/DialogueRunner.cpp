/*
 * Runs many port dialogues in one thread. Each Session holds one dialogue's current step and that
 * step's deadline. Advance pulls steps through Begin, and then through Turn when a step must wait.
 * Run loops over all sessions, pumps front-end events, reports finished dialogues in the order
 * they were added, and sleeps on the shared wait set until the nearest deadline.
 */
#include "serial/DialogueRunner.h"

#include <algorithm>
#include <limits>

#include "core/Clock.h"
#include "core/FrontEnd.h"
#include "serial/SerialPort.h"

namespace zefra {

namespace {
// Probing's write budget, as on the link.
constexpr uint32_t kWriteMsPerByte = 2;
// A write turn that moved nothing tries again this soon (no event tells of room again).
constexpr uint32_t kWriteRetryMs = 2;
// Bytes of one port taken per turn, so that a port that floods cannot starve the others.
constexpr int kBytesPerTurn = 256;
// Used as "no deadline": a finished session returns it from Advance, so it never lowers Run's
// minimum.
constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();

// Adds one so that the next turn falls after the deadline, which the tests pass only when now >
// deadline: with now 1000 and deadline 1005 it gives 6 ms. kNever is returned unchanged so that it
// cannot wrap round to 0.
uint32_t TimeLeft(uint32_t now, uint32_t deadline) {
  const uint32_t left = deadline - now;
  return left == kNever ? left : left + 1;
}
}  // namespace

struct DialogueRunner::Session {
  PortHandle port;
  PortDialogue* dialogue = nullptr;
  DialogueStep step;
  // True while a step has begun and has not yet ended; Advance fetches a new step only when this
  // is false.
  bool inStep = false;
  // Fed to the next Next call; it starts at 0, as PortDialogue requires for the first call.
  int outcome = 0;
  // The step under way.
  uint32_t deadline = 0;
  // Bytes of step.text accepted so far, so a write can resume across turns.
  uint32_t sent = 0;
  std::vector<ModemResponse> expected;
  std::string heard;  // the end of what the port said during the wait last begun
  // The descriptor currently in waitSet_, or -1; StopWaiting removes it exactly once.
  int waitingFd = -1;
  // The end.
  bool done = false;
  int result = 0;
  // Log and Box steps in the order they came, handed to the finished callback and shown later by
  // Tell.
  std::vector<DialogueStep> told;
};

// Holds a reference to the abort flag, so a flag raised after construction is seen on the next
// turn.
DialogueRunner::DialogueRunner(FrontEnd& ui, Clock& clock, const int& abortFlag)
    : ui_(ui), clock_(clock), abort_(abortFlag) {}

// Removes every session's descriptor from the wait set; ports still open are not closed here.
DialogueRunner::~DialogueRunner() {
  for (Session& s : sessions_) StopWaiting(s);
}

// The index returned is the position in sessions_, the same index that Run later reports in
// Finished.
size_t DialogueRunner::Add(PortHandle port, PortDialogue& dialogue) {
  Session s;
  s.port = std::move(port);
  s.dialogue = &dialogue;
  sessions_.push_back(std::move(s));
  return sessions_.size() - 1;
}

void DialogueRunner::StopWaiting(Session& s) {
  if (s.waitingFd >= 0) waitSet_.Remove(s.waitingFd);
  s.waitingFd = -1;
}

void DialogueRunner::ClosePort(Session& s) {
  StopWaiting(s);
  if (s.port) s.port->CloseHandle();
  s.port.reset();
}

// Each case either ends the step at once, with s.outcome set and true returned, or sets a deadline
// and returns false so that Turn continues the step.
bool DialogueRunner::Begin(Session& s) {
  s.outcome = 0;
  const uint32_t now = clock_.GetTickCount();
  switch (s.step.kind) {
    case DialogueStep::Kind::Write: {
      s.outcome = 1;  // a closed port or an aborted run writes nothing and says done
      if (!s.port || Stopping()) return true;
      const auto cb = static_cast<uint32_t>(s.step.text.size());
      s.port->ClearCommError();
      s.sent = 0;
      // The write budget is 2 ms a byte; for example, 10 bytes give a deadline 20 ms from now.
      s.deadline = now + kWriteMsPerByte * cb;
      // An empty text leaves the deadline equal to now, so the write ends at once with outcome 1;
      // a deadline that wrapped round ends it with outcome 0.
      if (s.deadline <= now) {
        s.outcome = cb == 0 ? 1 : 0;
        return true;
      }
      return false;
    }
    case DialogueStep::Kind::Wait: {
      s.outcome = -1;
      // Without a port, while stopping, or with no answers, the wait ends at once with -1.
      if (!s.port || Stopping() || s.step.answers.empty()) return true;
      s.expected.clear();
      s.heard.clear();
      for (const auto& a : s.step.answers) s.expected.emplace_back(a);
      s.port->ClearCommError();
      uint32_t timeout = 0;
      if (s.step.ms >= static_cast<double>(kNever)) timeout = kNever;
      else if (s.step.ms > 0) timeout = static_cast<uint32_t>(s.step.ms);
      s.deadline = now + timeout;
      if (s.deadline < now) return true;
      s.waitingFd = s.port->WaitDescriptor();
      waitSet_.Add(s.waitingFd);
      return false;
    }
    case DialogueStep::Kind::Pause: {
      if (Stopping()) return true;
      const uint32_t ms = static_cast<uint32_t>(s.step.ms);
      s.deadline = now + ms;
      return s.deadline < now;
    }
    // After this the session has no port, so a later Write ends at once with outcome 1 and a later
    // Wait ends with -1.
    case DialogueStep::Kind::Close:
      ClosePort(s);
      return true;
    case DialogueStep::Kind::Log:
    case DialogueStep::Kind::Box:
      s.told.push_back(s.step);
      return true;
    // Once done is set, Advance returns kNever and Next is not called again.
    case DialogueStep::Kind::Done:
      s.done = true;
      s.result = s.step.result;
      StopWaiting(s);
      return true;
  }
  return true;
}

bool DialogueRunner::Turn(Session& s, uint32_t& dueMs) {
  switch (s.step.kind) {
    case DialogueStep::Kind::Write: {
      const auto cb = static_cast<uint32_t>(s.step.text.size());
      if (Stopping() || s.sent >= cb) {
        s.outcome = 1;
        return true;
      }
      uint32_t accepted = 0;
      // Writes only when the error poll does not report a full transmit queue; otherwise this turn
      // moves nothing.
      if (!(s.port->ClearCommError() & CommError::TxFull)) {
        accepted = s.port->WriteFile(s.step.text.data() + s.sent, cb - s.sent);
        s.sent += accepted;
      }
      const uint32_t now = clock_.GetTickCount();
      // The step ends when all bytes are out, when the deadline is reached, or when the port is
      // lost; only a complete write gives outcome 1.
      if (s.sent >= cb || now >= s.deadline || s.port->IsLost()) {
        s.outcome = s.sent >= cb ? 1 : 0;
        return true;
      }
      // A turn that moved bytes asks for another turn at once; one that moved nothing retries
      // after 2 ms, or sooner if the deadline is nearer (1 ms left gives 1).
      dueMs = accepted ? 0 : std::min(s.deadline - now, kWriteRetryMs);
      return false;
    }
    case DialogueStep::Kind::Wait: {
      if (Stopping()) {
        StopWaiting(s);
        return true;
      }
      int taken = 0;
      char c;
      // At most 256 bytes per turn, read one at a time, so each byte is offered to every answer.
      while (taken < kBytesPerTurn && s.port->ReadFile(&c, 1) == 1) {
        ++taken;
        constexpr size_t kHeardKept = 120;
        // heard keeps only the last 120 bytes, dropping the oldest first.
        if (s.heard.size() >= kHeardKept) s.heard.erase(0, 1);
        s.heard += c;
        // Answers are tried in the order given, so when two complete on the same byte the lower
        // index wins.
        for (size_t i = 0; i < s.expected.size(); ++i) {
          if (s.expected[i].Offer(c)) {
            s.outcome = static_cast<int>(i);
            StopWaiting(s);
            return true;
          }
        }
      }
      const uint32_t now = clock_.GetTickCount();
      s.port->ClearCommError();
      // A timed-out or lost wait leaves the -1 set in Begin as its outcome.
      if (now > s.deadline || s.port->IsLost()) {
        StopWaiting(s);
        return true;
      }
      // A turn that took its full 256 bytes comes back without sleeping; otherwise the session
      // sleeps until just after the deadline.
      dueMs = taken == kBytesPerTurn ? 0 : TimeLeft(now, s.deadline);
      return false;
    }
    case DialogueStep::Kind::Pause: {
      const uint32_t now = clock_.GetTickCount();
      if (Stopping() || now > s.deadline) return true;
      dueMs = TimeLeft(now, s.deadline);
      return false;
    }
    // Close, Log, Box and Done always end in Begin and never reach Turn.
    default:
      return true;
  }
}

uint32_t DialogueRunner::Advance(Session& s) {
  for (;;) {
    if (s.done) return kNever;
    if (!s.inStep) {
      // The outcome of the step just ended is passed on; Begin resets it to 0 for steps that have
      // none.
      s.step = s.dialogue->Next(s.outcome);
      s.inStep = true;
      if (Begin(s)) {
        s.inStep = false;
        continue;
      }
    }
    uint32_t dueMs = 0;
    if (!Turn(s, dueMs)) return dueMs;
    s.inStep = false;
  }
}

void DialogueRunner::Run(const std::function<void(const Finished&)>& finished) {
  size_t reported = 0;
  for (;;) {
    uint32_t dueMs = kNever;
    for (Session& s : sessions_) {
      // The nearest next-turn time over all unfinished sessions bounds the sleep below.
      if (!s.done) dueMs = std::min(dueMs, Advance(s));
    }
    // Events are pumped on every turn, so an abort raised by the front end is seen before the next
    // sleep.
    ui_.PumpWaitingMessages();
    // Reporting stops at the first unfinished session, so a dialogue that ends early is held back
    // until all those before it have ended.
    while (reported < sessions_.size() && sessions_[reported].done) {
      const Session& s = sessions_[reported];
      if (finished) finished(Finished{reported, s.result, s.told, s.heard});
      ++reported;
    }
    if (reported == sessions_.size()) return;
    // A raised flag unwinds every dialogue on the next turn, without sleeping.
    if (Stopping()) continue;
    // A dueMs of 0 means some session is ready now, so the loop goes round again without waiting.
    if (dueMs > 0) ui_.WaitForEvents(waitSet_.Descriptor(), dueMs);
  }
}

// Only Log and Box steps are shown, in the order kept; any other kind is ignored.
void DialogueRunner::Tell(FrontEnd& ui, const std::vector<DialogueStep>& told) {
  for (const DialogueStep& step : told) {
    if (step.kind == DialogueStep::Kind::Log) ui.AppendLogLine(step.text);
    else if (step.kind == DialogueStep::Kind::Box)
      ui.MessageBox(step.text, step.caption, MsgButtons::Ok, MsgIcon::None);
  }
}

}  // namespace zefra
