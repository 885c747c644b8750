#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "serial/SerialPort.h"
#include "serial/SerialPortFactory.h"

namespace zefra::test {

// A scripted serial port on virtual time. Bytes arrive at given clock readings; writes are
// accepted fully, partly or not at all as scripted; the queue-full bit, configuration results
// and hang-up are scripted too. Everything the link did is recorded.
//
// Registers with the clock so that a front end that skips idle time wakes exactly when the
// next scripted byte is due.
class FakeSerialPort : public SerialPort {
 public:
  FakeSerialPort(FakeClock& clock, std::string name = "COM1");
  ~FakeSerialPort() override;
  FakeSerialPort(const FakeSerialPort&) = delete;
  FakeSerialPort& operator=(const FakeSerialPort&) = delete;

  // --- Script: incoming bytes
  // Bytes that become readable when the clock reads atTick or later.
  void ArriveAt(uint32_t atTick, const std::string& bytes);
  // Bytes readable now.
  void Arrive(const std::string& bytes) { ArriveAt(clock_.GetTickCount(), bytes); }
  // Whenever the bytes written so far end with `command`, `answer` arrives delayMs later.
  // times < 0: every time. Rules are tried in the order they were added; the first fits.
  void AnswerOn(const std::string& command, const std::string& answer, uint32_t delayMs = 1,
                int times = -1);
  // Free-form reaction to each write (the bytes of that WriteFile call).
  std::function<void(const std::string& bytes)> onWrite;

  // --- Script: writes
  // How many bytes each next WriteFile call accepts (front first); -1 = all. When empty, all.
  std::deque<int> writeAccepts;
  // Decides by the bytes offered, when set and writeAccepts is empty: how many to accept
  // (-1 = all).
  std::function<int(const std::string& offered)> acceptHook;
  // The output queue reads full (CE_TXFULL) while the clock is before this tick.
  uint32_t txFullUntil = 0;
  bool txFullAlways = false;

  // --- Script: configuration and close results
  bool setupCommResult = true;
  std::deque<bool> setCommStateResults;  // front first; true when empty
  bool getCommStateResult = true;
  bool setTimeoutsResult = true;
  bool closeResult = true;
  std::string configNote;
  uint32_t extraErrors = 0;  // sticky bits reported by the next ClearCommError
  // The device goes away at this tick (0 = never): reads return nothing, IsLost is true.
  uint32_t lostAt = 0;
  // Each ReadFile call takes this much virtual time (a slow line that keeps delivering).
  uint32_t msPerRead = 0;
  // Descriptor handed to the front end's wait.
  int waitDescriptor = -1;

  // --- Record
  std::string written;                    // every byte accepted, in order
  std::vector<std::string> writeCalls;    // the bytes offered to each WriteFile call
  std::vector<uint32_t> readRequests;     // cb of each ReadFile call
  std::vector<LineConfig> states;         // configurations applied (accepted or not)
  std::vector<CommTimeouts> timeouts;     // time-outs applied
  std::vector<std::pair<uint32_t, uint32_t>> setups;  // SetupComm calls
  int clearErrorCalls = 0;
  // The length of `written` at each PurgeOutput: what had been written by then.
  std::vector<size_t> purges;
  bool purgeResult = true;
  int closeCalls = 0;
  bool open = false;                      // handed out by the factory and not closed since

  // Bytes waiting now, and bytes scheduled later.
  size_t Pending() const;

  // SerialPort
  const std::string& Name() const override { return name_; }
  bool SetupComm(uint32_t in, uint32_t out) override;
  bool SetCommState(const LineConfig& dcb) override;
  bool GetCommState(LineConfig& dcb) override;
  bool SetCommTimeouts(const CommTimeouts& t) override;
  std::string ConfigNote() const override { return configNote; }
  uint32_t WriteFile(const char* data, uint32_t cb) override;
  uint32_t ReadFile(char* buf, uint32_t cb) override;
  bool PurgeOutput() override;
  uint32_t ClearCommError() override;
  bool CloseHandle() override;
  bool IsLost() const override;
  int WaitDescriptor() const override { return waitDescriptor; }

 private:
  struct Arrival {
    uint32_t at;
    std::string bytes;
  };
  struct Rule {
    std::string command, answer;
    uint32_t delay;
    int times;
  };
  void Deliver();
  bool NextWake(uint32_t& when) const;

  FakeClock& clock_;
  std::string name_;
  std::deque<Arrival> scheduled_;  // by time
  std::string ready_;
  std::vector<Rule> rules_;
  LineConfig state_;
  int wakeId_;
};

// Opens "COMn" names from a script: ports to hand out and failures to report, every other
// name "not present". The same FakeSerialPort is handed out again on every open of its name.
class FakeSerialPortFactory : public SerialPortFactory {
 public:
  explicit FakeSerialPortFactory(FakeClock& clock) : clock_(clock) {}

  // Creates (or returns) the port of that name.
  FakeSerialPort& Add(const std::string& name);
  std::shared_ptr<FakeSerialPort> Get(const std::string& name);
  // The next opens of name fail with reason and detail (after `times` such failures, or
  // forever when times < 0, the port opens again if one was added).
  void Fail(const std::string& name, OpenFailure reason, const std::string& detail = "",
            int times = -1, bool retrySoon = false, const std::string& remedy = "");

  std::vector<std::string> opened;    // every name asked for, in order
  std::vector<std::string> problems;  // handed out, once, by TakeProblems

  OpenResult Open(const std::string& name) override;
  std::vector<std::string> TakeProblems() override;

 private:
  struct Failure {
    OpenFailure reason;
    std::string detail;
    int times;
    bool retrySoon;
    std::string remedy;
  };
  FakeClock& clock_;
  std::map<std::string, std::shared_ptr<FakeSerialPort>> ports_;
  std::map<std::string, Failure> failures_;
};

}  // namespace zefra::test
