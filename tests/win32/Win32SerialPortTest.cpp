// The Win32 serial port against a simulated modem. cli-under-wine.sh starts the simulator,
// points a COM port at it through Wine's Ports key and names the port in ZEFRA_TEST_PORT.
#include <winerror.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ConsoleWait.h"
#include "UnderWine.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ScriptedFrontEnd.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EngineContext.h"
#include "package/ZefraDoc.h"
#include "serial/LineSettings.h"
#include "serial/ModemResponse.h"
#include "serial/SerialLink.h"
#include "serial/Win32SerialPort.h"
#include "serial/Win32SerialPortFactory.h"

namespace zefra::test {
namespace {

std::string TestPort() {
  const char* port = std::getenv("ZEFRA_TEST_PORT");
  return port ? port : "";
}

// The scripted front end on real time, sleeping as zefra-cli does.
class SleepingFrontEnd : public ScriptedFrontEnd {
 public:
  explicit SleepingFrontEnd(CZefraDoc& doc) : ScriptedFrontEnd(doc, unusedClock_) {}
  void WaitForEvents(int fd, uint32_t timeoutMs) override {
    cli::WaitForInterruptOrPort(-1, fd, uint64_t{timeoutMs} * 1000u);
  }

 private:
  FakeClock unusedClock_;
};

// Counts the reads a wait makes: a wait that sleeps on the port's event reads once per wake.
class CountingPort : public SerialPort {
 public:
  explicit CountingPort(PortHandle inner) : inner_(std::move(inner)) {}
  const std::string& Name() const override { return inner_->Name(); }
  bool SetupComm(uint32_t in, uint32_t out) override { return inner_->SetupComm(in, out); }
  bool SetCommState(const LineConfig& d) override { return inner_->SetCommState(d); }
  bool GetCommState(LineConfig& d) override { return inner_->GetCommState(d); }
  bool SetCommTimeouts(const CommTimeouts& t) override { return inner_->SetCommTimeouts(t); }
  uint32_t WriteFile(const char* data, uint32_t cb) override { return inner_->WriteFile(data, cb); }
  uint32_t ReadFile(char* buf, uint32_t cb) override {
    ++reads;
    return inner_->ReadFile(buf, cb);
  }
  bool PurgeOutput() override { return inner_->PurgeOutput(); }
  uint32_t ClearCommError() override { return inner_->ClearCommError(); }
  bool CloseHandle() override { return inner_->CloseHandle(); }
  int WaitDescriptor() const override { return inner_->WaitDescriptor(); }
  bool IsLost() const override { return inner_->IsLost(); }
  int reads = 0;

 private:
  PortHandle inner_;
};

class Win32SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name = TestPort();
    if (name.empty()) GTEST_SKIP() << "no simulated modem on a COM port (make test-windows)";
  }

  // The port configured as the set-up leaves it: 38,400 bit/s, 8N1, hardware flow control.
  PortHandle OpenConfigured() {
    OpenResult r = ports.Open(name);
    EXPECT_TRUE(r.port) << r.detail;
    if (!r.port) return nullptr;
    LineConfig dcb;
    BuildLineConfig(4, 0, 0, 0, dcb);
    dcb.BaudRate = 38400;
    EXPECT_TRUE(r.port->SetupComm(4096, 4096));
    EXPECT_TRUE(r.port->SetCommState(dcb));
    EXPECT_TRUE(r.port->SetCommTimeouts(LinkTimeouts(1)));
    return r.port;
  }

  std::string name;
  SystemClock clock;
  CZefraDoc doc;
  AppState app;
  SleepingFrontEnd ui{doc};
  Win32SerialPortFactory ports;
  FakeTelephony telephony;
  EngineContext ctx{doc, app, ui, clock, ports, telephony};
  SerialLink link{ctx, nullptr};
};

// A port that is busy may be the modem driver's still, until the telephony line's call is
// dropped: the run's open tries again in a moment; a port that is not there is told at once.
TEST(Win32SerialPortOpen, ABusyPortIsTriedAgainSoon) {
  struct Case {
    unsigned long error;
    OpenFailure failure;
    bool retrySoon;
  };
  const Case cases[] = {
      {ERROR_SHARING_VIOLATION, OpenFailure::Locked, true},
      {ERROR_ACCESS_DENIED, OpenFailure::Locked, true},
      {ERROR_FILE_NOT_FOUND, OpenFailure::NotPresent, false},
      {ERROR_OUTOFMEMORY, OpenFailure::NoMemory, false},
  };
  for (const Case& c : cases) {
    const OpenResult r = DescribeWin32OpenError("COM5", "\\\\.\\COM5", c.error);
    EXPECT_EQ(r.failure, c.failure) << c.error;
    EXPECT_EQ(r.retrySoon, c.retrySoon) << c.error;
  }
}

TEST_F(Win32SerialPortTest, TheModemAnswersAndAQuietWaitSleepsOnThePortsEvent) {
  auto port = std::make_shared<CountingPort>(OpenConfigured());
  doc.m_hPort = port;
  doc.m_bPortOpen = 1;
  ASSERT_TRUE(link.WriteToModem(6, "at&f\r\n"));
  ModemResponse ok("OK\r\n");
  EXPECT_EQ(link.WaitForResponse(1, &ok, 2000), 0);

  // Nothing comes for 700 ms: a wait that read in a loop would read thousands of times.
  port->reads = 0;
  ModemResponse never("NEVER\r\n");
  EXPECT_EQ(link.WaitForResponse(1, &never, 700), -1);
  EXPECT_GE(port->reads, 1);
  EXPECT_TRUE(port->CloseHandle());
  if (UnderWine() && port->reads > 30)
    GTEST_SKIP() << "Wine ends WaitCommEvent on a pseudo-terminal without a byte: "
                 << port->reads << " wakes in a quiet wait of 700 ms";
  EXPECT_LE(port->reads, 30);
}

TEST_F(Win32SerialPortTest, AnAbsentPortIsNotPresentAndAPortInUseIsLocked) {
  OpenResult absent = ports.Open("COM64");
  EXPECT_FALSE(absent.port);
  EXPECT_STREQ(OpenFailureText(absent.failure), "Selected comport not present") << absent.detail;

  OpenResult first = ports.Open(name);
  ASSERT_TRUE(first.port) << first.detail;
  OpenResult second = ports.Open(name);
  if (second.port && UnderWine())
    GTEST_SKIP() << "Wine does not enforce the exclusive open (share mode 0) of a COM port";
  EXPECT_FALSE(second.port);
  EXPECT_STREQ(OpenFailureText(second.failure),
               "Selected comport is locked by another application");
}

TEST_F(Win32SerialPortTest, EveryRateOfTheBaudTableIsApplied) {
  PortHandle port = OpenConfigured();
  ASSERT_TRUE(port);
  std::string notApplied;
  for (int i = 0; i <= 15; ++i) {
    LineConfig dcb;
    BuildLineConfig(4, 0, 0, 0, dcb);
    dcb.BaudRate = FindBaudEntry(i)->rate;
    if (!port->SetCommState(dcb)) {
      notApplied += " " + std::to_string(dcb.BaudRate) + " (refused)";
      continue;
    }
    LineConfig back;
    ASSERT_TRUE(port->GetCommState(back));
    if (back.BaudRate != dcb.BaudRate) notApplied += " " + std::to_string(dcb.BaudRate);
  }
  // Wine maps rates onto the terminal's fixed speeds and keeps none of these.
  if (UnderWine() && notApplied == " 7200 14400 28800 65409")
    GTEST_SKIP() << "Wine sets nothing for the rates 7,200, 14,400, 28,800 and 65,409 bit/s";
  EXPECT_EQ(notApplied, "");
}

TEST_F(Win32SerialPortTest, ParityReadsBackAsApplied) {
  PortHandle port = OpenConfigured();
  ASSERT_TRUE(port);
  std::string differs;
  for (int parityIndex = 0; parityIndex <= 4; ++parityIndex) {
    LineConfig dcb;
    BuildLineConfig(parityIndex, 0, 0, 0, dcb);
    dcb.BaudRate = 19200;
    ASSERT_TRUE(port->SetCommState(dcb)) << parityIndex;
    LineConfig back;
    ASSERT_TRUE(port->GetCommState(back));
    if (back.Parity != dcb.Parity) differs += " " + std::string(kParityTexts[parityIndex]);
  }
  if (UnderWine() && !differs.empty())
    GTEST_SKIP() << "Wine reads back another parity than was applied:" << differs;
  EXPECT_EQ(differs, "");
}

}  // namespace
}  // namespace zefra::test
