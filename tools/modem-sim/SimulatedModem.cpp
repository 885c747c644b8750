/*
 * Runs one simulated modem on a pseudo-terminal, in a thread of its own. Start opens the terminal
 * and a wake-up pipe, builds the family's dialogue and schedules the faults that are timed from
 * the start. Run then loops: it runs due timed events, flushes pending output, and waits in ppoll
 * on the pipe and the terminal until data, room to write or the next event. Incoming bytes become
 * command lines, answered in turn by the fault rules, the dialogue, the identity answers or a
 * plain answer; while lineTaken_ holds, the raw bytes go to the dialogue instead. What other
 * threads read (commands, notes, finished, rate, last send) is kept under mutex_, and changes wake
 * waiters through changed_.
 */
#include "SimulatedModem.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "Dialogues.h"

namespace zefra::sim {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The unrequested answer sent by --stray, framed with CR LF on both sides like any other answer.
const char* const kStrayAnswer = "\r\nOK\r\n";

// The commands of the AT dialogue a plain modem just acknowledges.
bool IsPlainCommand(const std::string& cmd) {
  // Compared with the lowercased line, so "AT&F" matches too. ate0/ate1 and the identity commands
  // are handled before this check is reached.
  return cmd == "at" || cmd == "at&f" || cmd == "ats0=0" || cmd == "atz" || cmd == "ath" ||
         cmd == "ath0";
}

// The time one byte takes on the line: a start bit, eight data bits and a stop bit.
std::chrono::nanoseconds ByteTime(uint32_t rate) {
  // 10^10 / rate nanoseconds: 9600 bit/s gives 1041666 ns, about 1.04 ms a byte. A rate of 0 gives
  // 0.
  return std::chrono::nanoseconds(rate ? 10000000000LL / rate : 0);
}

}  // namespace

// echo_ starts from the option, and ate0/ate1 switch it later.
SimulatedModem::SimulatedModem(ModemOptions options)
    : options_(std::move(options)), echo_(options_.echo) {}

SimulatedModem::~SimulatedModem() { Stop(); }

// On failure the terminal is closed again and no thread is started. Faults with an empty command
// are timed from here; faults tied to a command are scheduled in OnCommandLine when that command
// arrives. These events are queued before the thread starts.
bool SimulatedModem::Start(std::string* error) {
  std::string why;
  if (!pty_.Open(why) || pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (why.empty()) why = "cannot create the wake-up pipe";
    if (error) *error = why;
    pty_.Close();
    return false;
  }
  dialogue_ = MakeDialogue(options_);
  const ModemFaults& f = options_.faults;
  // A stall from the start sets its deadline at once and also queues a StallEnd event, so the loop
  // wakes at the deadline and asks for input again.
  if (f.stallMs && f.stallOn.empty()) {
    stalledUntil_ = Clock::now() + std::chrono::milliseconds(f.stallMs);
    Schedule(f.stallMs, EventKind::StallEnd);
  }
  if (f.hangUp && f.hangUpOn.empty()) Schedule(f.hangUpDelayMs, EventKind::HangUp);
  if (f.lock && f.lockOn.empty()) Schedule(f.lockDelayMs, EventKind::Lock);
  if (f.stray && f.strayOn.empty()) Schedule(f.strayDelayMs, EventKind::Send, kStrayAnswer);
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// stop_ is set under the lock, and a byte written to the pipe wakes the loop out of ppoll. The
// join comes before the descriptors are closed. A second call finds no joinable thread and closes
// only descriptors that are still open, since each is reset to -1.
void SimulatedModem::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    const char c = 0;
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
  }
  pty_.Close();
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

// events_ is kept unsorted; Run and RunDueEvents search it for the earliest time. For Timer
// events, id is passed on to the dialogue's OnTimer.
void SimulatedModem::Schedule(uint32_t ms, EventKind kind, std::string bytes, int id) {
  events_.push_back(Event{Clock::now() + std::chrono::milliseconds(ms), kind, std::move(bytes), id});
}

void SimulatedModem::Run() {
  char buf[4096];
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) break;
    }
    RunDueEvents();
    if (!running_) break;  // hung up
    Flush();

    const Clock::time_point now = Clock::now();
    Clock::time_point wakeAt{};
    for (const auto& e : events_)
      if (wakeAt == Clock::time_point{} || e.at < wakeAt) wakeAt = e.at;
    // During a stall POLLIN is not requested, so the host's bytes stay in the terminal and its
    // writes block once the buffer is full.
    const bool stalled = now < stalledUntil_;
    size_t canRead = sizeof buf;
    if (!stalled && options_.paced) {
      Clock::time_point wireAt{};
      canRead = std::min(canRead, WireBytes(now, wireAt));
      if (wireAt != Clock::time_point{} && (wakeAt == Clock::time_point{} || wireAt < wakeAt))
        wakeAt = wireAt;
    }
    // When paced and no byte may be read yet, POLLIN is left off so that ppoll does not return at
    // once for data that must wait; the wake time from WireBytes brings the loop back. With the
    // wire idle, it still waits for the first byte.
    const bool waitForData = !options_.paced || canRead > 0 || wireIdle_;
    struct pollfd fds[2] = {{wake_[0], POLLIN, 0}, {pty_.Master(), 0, 0}};
    if (!stalled && waitForData) fds[1].events |= POLLIN;
    if (!pending_.empty()) fds[1].events |= POLLOUT;
    struct timespec left {};
    // With no event and no pacing deadline there is no timeout, and ppoll waits for the pipe or
    // the terminal. A deadline already past gives a zero timeout.
    if (wakeAt != Clock::time_point{}) {
      const auto ns =
          std::max<long long>(0, std::chrono::nanoseconds(wakeAt - now).count());
      left.tv_sec = static_cast<time_t>(ns / 1000000000);
      left.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    // EINTR just starts the next pass; any other error ends the thread.
    if (::ppoll(fds, 2, wakeAt == Clock::time_point{} ? nullptr : &left, nullptr) < 0 &&
        errno != EINTR)
      break;
    if (fds[0].revents & POLLIN) {
      char drain[16];
      // The pipe is non-blocking, so the loop drains every wake-up byte and stops when the pipe is
      // empty.
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    if (!stalled && canRead > 0 && (fds[1].revents & POLLIN)) {
      const ssize_t n = ::read(pty_.Master(), buf, canRead);
      if (n > 0) {
        // Each byte read moves the time at which the wire is next free on by one byte time, so
        // WireBytes later lets through only the bytes whose time has passed.
        if (options_.paced) wireFree_ += ByteTime(pty_.HostRate()) * n;
        OnBytes(buf, static_cast<size_t>(n));
      }
    }
  }
}

// Returns how many queued host bytes have had time to cross the wire since wireFree_; when too few
// have, it sets wakeAt to the time the next chunk will have crossed. A rate of 0 means no pacing.
// With nothing queued the wire is marked idle, so the next byte's time starts from its arrival and
// not from an old wireFree_.
size_t SimulatedModem::WireBytes(Clock::time_point now, Clock::time_point& wakeAt) {
  const uint32_t rate = pty_.HostRate();
  int queued = 0;
  if (rate == 0) return SIZE_MAX;
  if (::ioctl(pty_.Master(), FIONREAD, &queued) != 0 || queued <= 0) {
    wireIdle_ = true;  // the next byte starts on the wire when it comes
    return 0;
  }
  const auto byteTime = ByteTime(rate);
  if (wireIdle_) {
    wireFree_ = std::max(wireFree_, now);
    wireIdle_ = false;
  }
  // Woken once every couple of milliseconds at most, and at the exact end of what waits.
  const long long chunk = std::max<long long>(1, rate / 10 / 500);
  const long long want = std::min<long long>(queued, chunk);
  // At 9600 bit/s, with wireFree_ 3 ms in the past, 3000000/1041666 = 2 bytes have crossed. With
  // want 1 (chunk is 9600/5000 = 1), 2 bytes may be read, capped by what is queued.
  const long long crossed = now <= wireFree_ ? 0 : (now - wireFree_) / byteTime;
  if (crossed >= want) return static_cast<size_t>(std::min<long long>(crossed, queued));
  wakeAt = wireFree_ + byteTime * want;
  return 0;
}

// Always takes the earliest event, so events that are due together run in time order. It stops
// when none is due or the modem has hung up; HangUp also clears the list.
void SimulatedModem::RunDueEvents() {
  for (;;) {
    const Clock::time_point now = Clock::now();
    auto due = std::min_element(events_.begin(), events_.end(),
                                [](const Event& a, const Event& b) { return a.at < b.at; });
    if (due == events_.end() || due->at > now || !running_) return;
    // The event is moved out and erased before it runs, because a handler may push new events and
    // so invalidate the iterator.
    Event e = std::move(*due);
    events_.erase(due);
    switch (e.kind) {
      case EventKind::Send:
        SendNow(e.bytes);
        break;
      case EventKind::StallEnd:
        break;  // the loop reads again by itself
      case EventKind::HangUp:
        HangUp();
        break;
      case EventKind::Timer:
        if (dialogue_) dialogue_->OnTimer(*this, e.id);
        break;
      case EventKind::Lock:
        TakeLock();
        break;
    }
  }
}

void SimulatedModem::SendNow(const std::string& bytes) {
  pending_ += bytes;
  Flush();
}

// Writes until everything is out or the terminal takes no more. The rest stays in pending_, and
// Run asks for POLLOUT to try again. lastSend_ records when the last byte of a burst left.
void SimulatedModem::Flush() {
  while (!pending_.empty() && running_) {
    const ssize_t n = ::write(pty_.Master(), pending_.data(), pending_.size());
    if (n <= 0) return;  // the host's input queue is full: later
    pending_.erase(0, static_cast<size_t>(n));
    if (pending_.empty()) {
      std::lock_guard<std::mutex> lock(mutex_);
      lastSend_ = Clock::now();
    }
  }
}

void SimulatedModem::OnBytes(const char* data, size_t n) {
  const uint32_t rate = pty_.HostRate();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastRate_ = rate;
  }
  // At a rate it does not run at, a modem sees only noise.
  if (!options_.rates.empty() && !options_.rates.count(rate)) return;
  for (size_t i = 0; i < n; ++i) {
    // Once the dialogue has the line, the rest of this read, from the current byte on, goes to it
    // in one piece and is neither echoed nor parsed as commands.
    if (lineTaken_ && dialogue_) {
      dialogue_->OnData(*this, std::string(data + i, n - i));
      return;
    }
    const char c = data[i];
    // Echo sends each byte as it is received, CR included and LF left out; --silent suppresses the
    // echo.
    if (echo_ && !options_.faults.silent && c != '\n') SendNow(std::string(1, c));
    if (c == '\r') {
      const std::string raw = line_;
      line_.clear();
      OnCommandLine(raw);
    } else if (c == '\b' || c == 0x7f) {
      if (!line_.empty()) line_.pop_back();
    } else if (c != '\n') {
      line_ += c;
    }
  }
}

void SimulatedModem::OnCommandLine(const std::string& rawLine) {
  // Leading spaces and tabs are dropped. raw keeps its case for the dialogue, and cmd is the
  // lowercased form used for every comparison.
  const size_t start = rawLine.find_first_not_of(" \t");
  const std::string raw = start == std::string::npos ? std::string() : rawLine.substr(start);
  const std::string cmd = Lower(raw);
  if (cmd.compare(0, 2, "at") != 0) return;  // not a command: a modem ignores it
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before any fault check, so silent or ignored commands still show up for Commands
    // and WaitForCommand.
    commands_.push_back(cmd);
  }
  changed_.notify_all();

  const ModemFaults& f = options_.faults;
  // Command-tied faults match the whole lowercased line exactly. Each time the command arrives
  // they are scheduled again, so a repeated command can queue several of them.
  if (f.stallMs && !f.stallOn.empty() && f.stallOn == cmd) {
    stalledUntil_ = Clock::now() + std::chrono::milliseconds(f.stallMs);
    Schedule(f.stallMs, EventKind::StallEnd);
  }
  if (f.hangUp && !f.hangUpOn.empty() && f.hangUpOn == cmd)
    Schedule(f.hangUpDelayMs, EventKind::HangUp);
  if (f.lock && !f.lockOn.empty() && f.lockOn == cmd) Schedule(f.lockDelayMs, EventKind::Lock);
  if (f.stray && !f.strayOn.empty() && f.strayOn == cmd)
    Schedule(f.strayDelayMs, EventKind::Send, kStrayAnswer);
  // The faults above are already scheduled, so a silent or ignored command still starts a stall,
  // hang-up, lock or stray answer.
  if (f.silent || f.ignore.count(cmd) || (f.secondProbeOnly && cmd == "at&f")) return;

  // The dialogue is asked first; when it takes the command, nothing below runs, which lets a
  // dialogue answer even ate0/ate1 or an identity command itself.
  if (dialogue_ && dialogue_->OnCommand(*this, cmd, raw)) return;

  if (cmd == "ate0" || cmd == "ate1") {
    echo_ = cmd == "ate1";
    Answer("OK");
    return;
  }
  for (const auto& [command, answer] : options_.identity) {
    if (Lower(command) == cmd) {
      // Framed as CR LF text CR LF, then a blank line and OK. --slow-ident replaces the --delay
      // for these answers rather than adding to it.
      const std::string text = "\r\n" + answer + "\r\n\r\nOK\r\n";
      if (f.identifyDelayMs) SendAfter(f.identifyDelayMs, text);
      else Send(text, true);
      return;
    }
  }
  // Every other command gets the --unknown answer.
  Answer(IsPlainCommand(cmd) ? "OK" : options_.unknownAnswer);
}

// The answer is held back only when the caller asks for a delay and --delay set one.
void SimulatedModem::Send(const std::string& bytes, bool delayed) {
  if (delayed && options_.answerDelayMs) Schedule(options_.answerDelayMs, EventKind::Send, bytes);
  else SendNow(bytes);
}

void SimulatedModem::SendAfter(uint32_t ms, const std::string& bytes) {
  Schedule(ms, EventKind::Send, bytes);
}

void SimulatedModem::HangUp() {
  // Noted before the device goes: a host that sees the hang-up may ask at once.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hungUp_ = true;
    finished_ = true;
  }
  // With running_ false, Flush and RunDueEvents do nothing and Run leaves its loop at its next
  // check; queued events and output are dropped.
  pty_.Close();
  running_ = false;
  events_.clear();
  pending_.clear();
  changed_.notify_all();
}

// Retried every 5 ms until TryLock succeeds; then the note "locked" is recorded for waiters.
void SimulatedModem::TakeLock() {
  constexpr uint32_t kLockRetryMs = 5;
  if (pty_.TryLock()) Note("locked", "yes");
  else Schedule(kLockRetryMs, EventKind::Lock);  // the host still has the port open
}

// Marks the dialogue as ended with the result ok or failed and wakes waiters. The terminal stays
// open, unlike after HangUp.
void SimulatedModem::Finish(bool ok) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    notes_["result"] = ok ? "ok" : "failed";
  }
  changed_.notify_all();
}

void SimulatedModem::Note(const std::string& key, const std::string& value) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notes_[key] = value;
  }
  changed_.notify_all();
}

std::vector<std::string> SimulatedModem::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

// True once the exact lowercased line has been recorded, even before the call; false when the
// timeout runs out first.
bool SimulatedModem::WaitForCommand(const std::string& command, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return std::find(commands_.begin(), commands_.end(), command) != commands_.end();
  });
}

bool SimulatedModem::WaitForNote(const std::string& key, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return notes_.count(key) != 0; });
}

uint32_t SimulatedModem::LastHostRate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastRate_;
}

SimulatedModem::Clock::time_point SimulatedModem::LastSendTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastSend_;
}

bool SimulatedModem::Finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

bool SimulatedModem::HungUp() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hungUp_;
}

// finished_ is set by both HangUp and Finish.
bool SimulatedModem::WaitFinished(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return finished_; });
}

std::map<std::string, std::string> SimulatedModem::Notes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notes_;
}

}  // namespace zefra::sim
