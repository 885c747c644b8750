/*
 * Scripted incoming bytes wait in scheduled_, sorted by tick, until Deliver moves the due ones
 * into ready_ during ReadFile. Accepted writes build up in written, and any answer rule whose
 * command ends written schedules its answer as a new arrival. Each port lends NextWake to the
 * clock as a wake source for its lifetime, so the clock can step straight to the earliest arrival.
 * The factory keeps one shared port per name and reports, in order: a scripted failure, NotPresent
 * for a name never added, and Locked while the port is still open.
 */
#include "FakeSerialPort.h"

#include <algorithm>
#include <cstring>

namespace zefra::test {

FakeSerialPort::FakeSerialPort(FakeClock& clock, std::string name)
    : clock_(clock), name_(std::move(name)) {
  // The source captures this, and the destructor removes it again. The clock must therefore
  // outlive the port.
  wakeId_ = clock_.AddWakeSource([this](uint32_t& when) { return NextWake(when); });
}

FakeSerialPort::~FakeSerialPort() { clock_.RemoveWakeSource(wakeId_); }

void FakeSerialPort::ArriveAt(uint32_t atTick, const std::string& bytes) {
  // upper_bound inserts after every arrival with the same tick, so same-tick bytes are read in the
  // order they were scheduled. For example, scheduling (5,"a"), (5,"b"), (3,"c") reads as "cab".
  auto pos = std::upper_bound(scheduled_.begin(), scheduled_.end(), atTick,
                              [](uint32_t t, const Arrival& a) { return t < a.at; });
  scheduled_.insert(pos, Arrival{atTick, bytes});
}

void FakeSerialPort::AnswerOn(const std::string& command, const std::string& answer,
                              uint32_t delayMs, int times) {
  rules_.push_back(Rule{command, answer, delayMs, times});
}

void FakeSerialPort::Deliver() {
  const uint32_t now = clock_.GetTickCount();
  // scheduled_ is sorted, so the first arrival still in the future ends the loop.
  while (!scheduled_.empty() && scheduled_.front().at <= now) {
    ready_ += scheduled_.front().bytes;
    scheduled_.pop_front();
  }
}

bool FakeSerialPort::NextWake(uint32_t& when) const {
  if (scheduled_.empty()) return false;
  when = scheduled_.front().at;
  return true;
}

size_t FakeSerialPort::Pending() const {
  size_t n = ready_.size();
  for (const auto& a : scheduled_) n += a.bytes.size();
  return n;
}

bool FakeSerialPort::SetupComm(uint32_t in, uint32_t out) {
  setups.emplace_back(in, out);
  return setupCommResult;
}

// Every attempt is recorded, even a refused one. Only an accepted configuration becomes what
// GetCommState returns.
bool FakeSerialPort::SetCommState(const LineConfig& dcb) {
  states.push_back(dcb);
  bool ok = true;
  if (!setCommStateResults.empty()) {
    ok = setCommStateResults.front();
    setCommStateResults.pop_front();
  }
  if (ok) state_ = dcb;
  return ok;
}

bool FakeSerialPort::GetCommState(LineConfig& dcb) {
  if (!getCommStateResult) return false;
  dcb = state_;
  return true;
}

bool FakeSerialPort::SetCommTimeouts(const CommTimeouts& t) {
  timeouts.push_back(t);
  return setTimeoutsResult;
}

uint32_t FakeSerialPort::WriteFile(const char* data, uint32_t cb) {
  std::string offered(data, cb);
  writeCalls.push_back(offered);
  // A lost port accepts nothing and adds nothing to written. A queued writeAccepts entry wins over
  // acceptHook, a negative count means all, and any count is capped at cb. For example, cb = 10
  // with a front entry of 4 accepts the first 4 bytes.
  if (IsLost()) return 0;
  uint32_t n = cb;
  if (!writeAccepts.empty()) {
    const int a = writeAccepts.front();
    writeAccepts.pop_front();
    if (a >= 0) n = std::min<uint32_t>(cb, static_cast<uint32_t>(a));
  } else if (acceptHook) {
    const int a = acceptHook(offered);
    if (a >= 0) n = std::min<uint32_t>(cb, static_cast<uint32_t>(a));
  }
  const std::string accepted = offered.substr(0, n);
  written += accepted;
  // Rules are matched against the tail of everything written so far, so a command split across
  // several writes still fires. Only the first rule with uses left fires, and a negative times is
  // never decremented.
  if (n > 0) {
    for (auto& r : rules_) {
      if (r.times == 0 || written.size() < r.command.size()) continue;
      if (written.compare(written.size() - r.command.size(), r.command.size(), r.command) != 0)
        continue;
      ArriveAt(clock_.GetTickCount() + r.delay, r.answer);
      if (r.times > 0) --r.times;
      break;
    }
  }
  // onWrite sees only the accepted bytes, which may be empty.
  if (onWrite) onWrite(accepted);
  return n;
}

uint32_t FakeSerialPort::ReadFile(char* buf, uint32_t cb) {
  readRequests.push_back(cb);
  // Time passes before delivery, so a read can itself make scheduled bytes due. Bytes beyond cb
  // stay in ready_ for the next read.
  clock_.Advance(msPerRead);
  if (IsLost()) return 0;
  Deliver();
  const uint32_t n = std::min<uint32_t>(cb, static_cast<uint32_t>(ready_.size()));
  std::memcpy(buf, ready_.data(), n);
  ready_.erase(0, n);
  return n;
}

bool FakeSerialPort::PurgeOutput() {
  purges.push_back(written.size());
  return purgeResult;
}

uint32_t FakeSerialPort::ClearCommError() {
  ++clearErrorCalls;
  // extraErrors is reported once and then cleared. TxFull is worked out anew from the clock on
  // each call.
  uint32_t mask = extraErrors;
  extraErrors = 0;
  if (txFullAlways || clock_.GetTickCount() < txFullUntil) mask |= CommError::TxFull;
  return mask;
}

bool FakeSerialPort::CloseHandle() {
  ++closeCalls;
  // A refused close leaves open set, so the factory keeps answering Locked for this name.
  if (!closeResult) return false;
  open = false;
  return true;
}

bool FakeSerialPort::IsLost() const { return lostAt != 0 && clock_.GetTickCount() >= lostAt; }

FakeSerialPort& FakeSerialPortFactory::Add(const std::string& name) {
  auto& p = ports_[name];
  // operator[] inserts an empty pointer for a new name, and a port is created only then. A second
  // Add returns the same port with its script intact.
  if (!p) p = std::make_shared<FakeSerialPort>(clock_, name);
  return *p;
}

std::shared_ptr<FakeSerialPort> FakeSerialPortFactory::Get(const std::string& name) {
  auto it = ports_.find(name);
  return it == ports_.end() ? nullptr : it->second;
}

std::vector<std::string> FakeSerialPortFactory::TakeProblems() {
  std::vector<std::string> taken;
  taken.swap(problems);
  return taken;
}

void FakeSerialPortFactory::Fail(const std::string& name, OpenFailure reason,
                                 const std::string& detail, int times, bool retrySoon,
                                 const std::string& remedy) {
  failures_[name] = Failure{reason, detail, times, retrySoon, remedy};
}

OpenResult FakeSerialPortFactory::Open(const std::string& name) {
  opened.push_back(name);
  OpenResult r;
  auto f = failures_.find(name);
  // A failure is checked before the port is looked up, so a failing name need not be added. Once
  // times reaches 0, the entry stays but is skipped.
  if (f != failures_.end() && f->second.times != 0) {
    if (f->second.times > 0) --f->second.times;
    r.failure = f->second.reason;
    r.detail = f->second.detail;
    r.retrySoon = f->second.retrySoon;
    r.remedy = f->second.remedy;
    return r;
  }
  auto p = Get(name);
  if (!p) {
    r.failure = OpenFailure::NotPresent;
    return r;
  }
  if (p->open) {  // exclusive, like the real thing
    r.failure = OpenFailure::Locked;
    return r;
  }
  p->open = true;
  r.port = p;
  return r;
}

}  // namespace zefra::test
