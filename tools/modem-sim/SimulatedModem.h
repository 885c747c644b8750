#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ModemDialogue.h"
#include "ModemOptions.h"
#include "PseudoTerminal.h"

namespace zefra::sim {

// One simulated Korvo modem on its own pseudo-terminal, served by its own thread: AT command
// mode (optional echo, "OK" to the plain commands, identification answers), answering only
// at the configured rates, the faults of its options, and a family's download dialogue when
// one is configured. The observers below may be called from any thread.
class SimulatedModem : private ModemLine {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SimulatedModem(ModemOptions options);
  ~SimulatedModem() override;
  SimulatedModem(const SimulatedModem&) = delete;
  SimulatedModem& operator=(const SimulatedModem&) = delete;

  // Creates the device and starts serving it. False (with the reason) when it cannot.
  bool Start(std::string* error = nullptr);
  // Stops serving and removes the device.
  void Stop();

  const std::string& DevicePath() const { return pty_.DevicePath(); }
  const ModemOptions& Options() const override { return options_; }

  // Command lines received in command mode, lower case, in order (faults included).
  std::vector<std::string> Commands() const;
  // Waits until `command` has been received (counting from the start); false on time-out.
  bool WaitForCommand(const std::string& command, int timeoutMs) const;
  // The host's rate when bytes last arrived.
  uint32_t LastHostRate() const;
  // When the last answer byte was handed to the line.
  Clock::time_point LastSendTime() const;
  // The dialogue is over: hung up or finished by the family's dialogue.
  bool Finished() const;
  bool HungUp() const;
  bool WaitFinished(int timeoutMs) const;
  std::map<std::string, std::string> Notes() const;
  // Waits until a fact has been noted (e.g. "locked"); false on time-out.
  bool WaitForNote(const std::string& key, int timeoutMs) const;

 private:
  enum class EventKind { Send, StallEnd, HangUp, Timer, Lock };
  struct Event {
    Clock::time_point at;
    EventKind kind;
    std::string bytes;
    int id = 0;
  };

  void Run();
  void RunDueEvents();
  // Paced mode: how many bytes have crossed the wire by now (0 with wakeAt set: not the next
  // ones yet; 0 with wakeAt unset: the line is idle).
  size_t WireBytes(Clock::time_point now, Clock::time_point& wakeAt);
  void Flush();
  void OnBytes(const char* data, size_t n);
  void OnCommandLine(const std::string& raw);
  void Schedule(uint32_t ms, EventKind kind, std::string bytes = {}, int id = 0);
  void SendNow(const std::string& bytes);

  // ModemLine
  void Send(const std::string& bytes, bool delayed) override;
  void SendAfter(uint32_t ms, const std::string& bytes) override;
  void TakeLine() override { lineTaken_ = true; }
  void ReleaseLine() override { lineTaken_ = false; }
  bool LineTaken() const override { return lineTaken_; }
  void SetTimer(uint32_t ms, int id) override { Schedule(ms, EventKind::Timer, {}, id); }
  uint32_t HostRate() const override { return pty_.HostRate(); }
  void HangUp() override;
  void TakeLock();
  void Finish(bool ok) override;
  void Note(const std::string& key, const std::string& value) override;

  const ModemOptions options_;
  PseudoTerminal pty_;
  std::unique_ptr<ModemDialogue> dialogue_;
  std::thread thread_;
  int wake_[2] = {-1, -1};

  // Owned by the modem's thread.
  bool echo_;
  bool lineTaken_ = false;
  std::string line_;
  std::string pending_;  // answer bytes the line has not taken yet
  std::vector<Event> events_;
  Clock::time_point stalledUntil_{};
  Clock::time_point wireFree_{};  // paced: when the bytes read so far had crossed the wire
  bool wireIdle_ = true;          // paced: nothing was waiting when last looked
  bool running_ = false;

  // Shared with observers.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stop_ = false;
  bool finished_ = false;
  bool hungUp_ = false;
  std::vector<std::string> commands_;
  uint32_t lastRate_ = 0;
  Clock::time_point lastSend_{};
  std::map<std::string, std::string> notes_;
};

}  // namespace zefra::sim
