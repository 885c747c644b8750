// The POSIX port on real pseudo-terminals: the test holds the master side.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "serial/LineSettings.h"
#include "serial/PosixSerialPort.h"
#include "serial/PosixSerialPortFactory.h"
#include "serial/TtySettings.h"

namespace zefra {
namespace {

// Opened with O_NOCTTY so the test process does not take the terminal as its controlling one;
// grantpt and unlockpt must come before the slave named by ptsname can be opened.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
  }
  ~Pty() { Close(); }
  // Setting master to -1 makes a second Close, as done by the destructor after an explicit Close,
  // do nothing.
  void Close() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  // Waits up to waitMs for the first bytes, then only 20 ms for each further chunk, and stops on a
  // timeout, end of file or error; a burst of output is thus returned whole.
  std::string ReadAll(int waitMs = 200) {
    std::string got;
    for (;;) {
      struct pollfd p {master, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0) break;
      char buf[256];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      waitMs = 20;
    }
    return got;
  }
};

// The full OpenResult is copied out for tests that inspect the failure; the handle is empty when
// the open fails.
PortHandle OpenOn(const Pty& pty, OpenResult* out = nullptr) {
  OpenResult r = PosixSerialPort::Open("COM2", pty.slave);
  if (out) *out = r;
  return r.port;
}

// A port at 115,200 bit/s whose writes never wait for room.
PortHandle OpenFast(const Pty& pty) {
  PortHandle port = OpenOn(pty);
  if (!port) return port;
  LineConfig dcb;
  // Per the translation table below, these arguments mean no parity, 8 data bits, 1 stop bit and
  // no flow control, so neither RTS/CTS nor XOFF can hold the writes back.
  BuildLineConfig(4, 0, 0, 2, dcb);
  dcb.BaudRate = 115200;
  // Any configuration step that fails yields an empty handle, which the callers assert against.
  if (!port->SetCommState(dcb) || !port->SetCommTimeouts(LinkTimeouts(0))) return PortHandle();
  return port;
}

TEST(PosixSerialPort, ConfiguresWritesAndReadsWithoutBlocking) {
  Pty pty;
  PortHandle port = OpenOn(pty);
  ASSERT_TRUE(port);
  EXPECT_TRUE(port->SetupComm(4096, 4096));
  LineConfig dcb;
  ASSERT_EQ(BuildLineConfig(4, 0, 0, 0, dcb), nullptr);
  dcb.BaudRate = 38400;
  ASSERT_TRUE(port->SetCommState(dcb));
  ASSERT_TRUE(port->SetCommTimeouts(LinkTimeouts(1)));

  char buf[16];
  // With LinkTimeouts(1) set, a read with nothing pending returns 0 at once instead of waiting.
  EXPECT_EQ(port->ReadFile(buf, sizeof buf), 0u);  // nothing yet, and no waiting
  EXPECT_EQ(port->WriteFile("at&f\r\n", 6), 6u);
  EXPECT_EQ(pty.ReadAll(), "at&f\r\n");  // raw: no CR/LF translation
  ASSERT_EQ(::write(pty.master, "\r\nOK\r\n", 6), 6);
  ::usleep(20000);
  EXPECT_EQ(port->ReadFile(buf, sizeof buf), 6u);
  EXPECT_EQ(std::string(buf, 6), "\r\nOK\r\n");
  EXPECT_EQ(port->ClearCommError(), 0u);
  EXPECT_TRUE(port->CloseHandle());
}

TEST(PosixSerialPort, LineConfigurationsTranslateToTerminalSettings) {
  struct Case {
    int parity, dataBits, stopBits, flow;
    char ttyParity;
    bool check;
  } cases[] = {
      {0, 0, 0, 0, 'E', true}, {1, 1, 1, 1, 'O', true}, {2, 0, 0, 2, 'M', true},
      {3, 1, 0, 3, 'S', true}, {4, 0, 1, 0, 'N', false},
  };
  for (const auto& c : cases) {
    LineConfig dcb;
    ASSERT_EQ(BuildLineConfig(c.parity, c.dataBits, c.stopBits, c.flow, dcb), nullptr);
    // An uncommon rate such as 65409 passes through to the terminal settings unchanged.
    dcb.BaudRate = 65409;
    const TtySettings s = ToTtySettings(dcb);
    EXPECT_EQ(s.rate, 65409u);
    EXPECT_EQ(s.parity, c.ttyParity);
    EXPECT_EQ(s.parityCheck, c.check);
    EXPECT_EQ(s.dataBits, c.dataBits == 0 ? 8 : 7);
    EXPECT_EQ(s.stopBits, c.stopBits == 0 ? 1 : 2);
    EXPECT_EQ(s.rtsCts, c.flow == 0);
    EXPECT_EQ(s.xonOut, c.flow == 1 || c.flow == 3);  // DSR pacing falls back to XON/XOFF
    EXPECT_EQ(s.xonIn, c.flow == 1);
    EXPECT_EQ(s.xonChar, 0x11);
    EXPECT_EQ(s.xoffChar, 0x13);
  }
}

// A pseudo-terminal keeps the rate, stop bits and flow control (it forces 8 bits, no parity).
TEST(PosixSerialPort, EveryRateAndFlowRowReachesTheDevice) {
  Pty pty;
  PortHandle port = OpenOn(pty);
  ASSERT_TRUE(port);
  struct Case {
    int baudIndex, parity, dataBits, stopBits, flow;
  } cases[] = {
      {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {6, 2, 0, 0, 2}, {8, 3, 1, 0, 3},
      {10, 4, 0, 1, 0}, {13, 4, 0, 0, 2}, {15, 4, 0, 0, 2},
  };
  for (const auto& c : cases) {
    LineConfig dcb;
    ASSERT_EQ(BuildLineConfig(c.parity, c.dataBits, c.stopBits, c.flow, dcb), nullptr);
    dcb.BaudRate = FindBaudEntry(c.baudIndex)->rate;
    ASSERT_TRUE(port->SetCommState(dcb)) << dcb.BaudRate;
    TtySettings seen;
    // Only the settings a pseudo-terminal keeps are compared here.
    ASSERT_TRUE(ReadTtySettings(pty.master, seen));  // the master sees the slave's settings
    EXPECT_EQ(seen.rate, dcb.BaudRate);
    EXPECT_EQ(seen.stopBits, c.stopBits == 0 ? 1 : 2);
    EXPECT_EQ(seen.rtsCts, c.flow == 0);
    EXPECT_EQ(seen.xonOut, c.flow == 1 || c.flow == 3);
    EXPECT_EQ(seen.xonIn, c.flow == 1);
    // Only the DSR pacing row (flow 3) leaves a note, since it is replaced by output XON/XOFF.
    EXPECT_EQ(port->ConfigNote().empty(), c.flow != 3);
    LineConfig back;
    ASSERT_TRUE(port->GetCommState(back));
    // GetCommState returns exactly the configuration that was set, including data bits and parity
    // that the pseudo-terminal does not keep.
    EXPECT_EQ(back, dcb);
  }
}

TEST(PosixSerialPort, ASecondOpenIsRefusedAsLockedAndTheHolderIsNamedWhenKnown) {
  Pty pty;
  PortHandle first = OpenOn(pty);
  ASSERT_TRUE(first);
  OpenResult second;
  EXPECT_FALSE(OpenOn(pty, &second));
  EXPECT_EQ(second.failure, OpenFailure::Locked);
  // rfind with a start position of 0 checks only for a prefix: the holder's name after "in use by"
  // can vary.
  EXPECT_EQ(second.detail.rfind(pty.slave + ": in use by", 0), 0u) << second.detail;
  // After a close the device opens again, exclusive flag and lock gone.
  EXPECT_TRUE(first->CloseHandle());
  EXPECT_TRUE(OpenOn(pty));
}

TEST(PosixSerialPort, AMissingDeviceIsNotPresentAndANonTerminalIsRefused) {
  // A missing device is reported with the system's text for ENOENT.
  OpenResult r = PosixSerialPort::Open("COM9", "/dev/zefra-no-such-device");
  EXPECT_EQ(r.failure, OpenFailure::NotPresent);
  EXPECT_EQ(r.detail, "/dev/zefra-no-such-device: No such file or directory");
  // /dev/null opens but is not a terminal, so it is refused as Other rather than NotPresent.
  r = PosixSerialPort::Open("COM9", "/dev/null");
  EXPECT_EQ(r.failure, OpenFailure::Other);
  EXPECT_EQ(r.detail, "/dev/null: not a serial device");
  r = PosixSerialPort::Open("COM9", "/etc/passwd");  // a file, whoever may open it
  EXPECT_EQ(r.failure, OpenFailure::Other);
  EXPECT_EQ(r.detail, "/etc/passwd: not a serial device");
}

TEST(PosixSerialPort, AHangUpMakesThePortLost) {
  Pty pty;
  PortHandle port = OpenOn(pty);
  ASSERT_TRUE(port);
  ASSERT_EQ(::write(pty.master, "OK", 2), 2);
  pty.Close();
  char buf[8];
  uint32_t got = 0;
  // The pending "OK" may be read before the hang-up shows, so the loop reads up to five times and
  // appends into the buffer until the port reports itself lost.
  for (int i = 0; i < 5 && !port->IsLost(); ++i) got += port->ReadFile(buf + got, 8 - got);
  EXPECT_TRUE(port->IsLost());
  // Once the port is lost, a write takes no bytes at all.
  EXPECT_EQ(port->WriteFile("at\r\n", 4), 0u);
  port->CloseHandle();
}

TEST(PosixSerialPort, AWriteThatFindsNoRoomReportsTheQueueFull) {
  Pty pty;
  PortHandle port = OpenFast(pty);
  ASSERT_TRUE(port);
  std::string block(4096, 'x');
  uint32_t total = 0;
  bool full = false;
  // Writes 4 KiB blocks, at most 256 of them (1 MiB), until ClearCommError reports TxFull; total >
  // 0 shows that some bytes were queued before the queue filled.
  for (int i = 0; i < 256 && !full; ++i) {
    total += port->WriteFile(block.data(), static_cast<uint32_t>(block.size()));
    full = (port->ClearCommError() & CommError::TxFull) != 0;
  }
  ASSERT_TRUE(full) << total;
  EXPECT_GT(total, 0u);
  // Room again once the other side reads.
  pty.ReadAll(50);
  // Reading on the master drains the queue, and TxFull clears on the next check.
  EXPECT_EQ(port->ClearCommError() & CommError::TxFull, 0u);
}

TEST(PosixSerialPort, PurgedOutputNeverReachesTheOtherSide) {
  Pty pty;
  PortHandle port = OpenFast(pty);
  ASSERT_TRUE(port);
  // A queue full of an image nobody has read yet.
  const std::string line = "S3150000000000000000000000000000000000000000E9\r\n";
  bool full = false;
  size_t queued = 0;
  for (int i = 0; i < 100000 && !full; ++i) {
    queued += port->WriteFile(line.data(), static_cast<uint32_t>(line.size()));
    full = (port->ClearCommError() & CommError::TxFull) != 0;
  }
  ASSERT_TRUE(full);
  // After the purge the queue has room again, so the next short write is taken whole.
  EXPECT_TRUE(port->PurgeOutput());
  EXPECT_EQ(port->ClearCommError() & CommError::TxFull, 0u);
  EXPECT_EQ(port->WriteFile("at{a}\r\n", 7), 7u);
  // What the other side had taken already (a pseudo-terminal's line buffer, the bytes on
  // the wire of a real line) still comes; the rest of the queue never does.
  const std::string got = pty.ReadAll();
  ASSERT_GE(got.size(), 7u);
  EXPECT_EQ(got.substr(got.size() - 7), "at{a}\r\n");
  // Receiving less than half of what was queued shows that the purge dropped the queued lines
  // rather than sending them late.
  EXPECT_LT(got.size(), queued / 2) << queued;
}

TEST(PosixSerialPortFactory, OpensThroughTheMapAndAnUnmappedNameIsNotPresent) {
  Pty pty;
  PortMap map;
  map.AddFromList("COM5=" + pty.slave);
  PosixSerialPortFactory factory(map);
  OpenResult r = factory.Open("COM5");
  ASSERT_TRUE(r.port);
  // The port is named by its COM name from the map, not by its device path.
  EXPECT_EQ(r.port->Name(), "COM5");
  // A name with no device in the map fails as NotPresent without touching any device.
  r = factory.Open("COM6");
  EXPECT_FALSE(r.port);
  EXPECT_EQ(r.failure, OpenFailure::NotPresent);
}

TEST(DescribeOpenError, MapsTheSystemsReasons) {
  const std::string kGroupRemedy =
      "using it needs membership of its group dialout (sudo usermod -aG dialout $USER), then "
      "log in again";
  const std::string kMmRemedy =
      "ModemManager probes newly plugged modems and holds them: stop it for the upgrade (sudo "
      "systemctl stop ModemManager), or keep it away from the modem with the udev tag "
      "ID_MM_DEVICE_IGNORE (Zefra installs such a rule for Korvo modems)";
  struct Case {
    int err;
    OpenFailure failure;
    const char* detail;
    std::string remedy;
    bool retry;
  } cases[] = {
      {ENOENT, OpenFailure::NotPresent, "/dev/ttyACM0: No such file or directory", "", false},
      {ENODEV, OpenFailure::NotPresent, "/dev/ttyACM0: No such device", "", false},
      {EBUSY, OpenFailure::Locked, "/dev/ttyACM0: in use by ModemManager (pid 812)", kMmRemedy,
       false},
      {EACCES, OpenFailure::Locked, "/dev/ttyACM0: Permission denied", kGroupRemedy, true},
      {EPERM, OpenFailure::Locked, "/dev/ttyACM0: Permission denied", kGroupRemedy, true},
      {ENOTTY, OpenFailure::Other, "/dev/ttyACM0: not a serial device", "", false},
      {ENOMEM, OpenFailure::NoMemory, nullptr, "", false},
      {EIO, OpenFailure::Other, nullptr, "", false},
  };
  for (const auto& c : cases) {
    // Here the holder is taken to be ModemManager (true), which brings the ModemManager remedy for
    // EBUSY, and the device's group is dialout, which brings the group remedy and retrySoon for
    // EACCES and EPERM.
    OpenResult r = DescribeOpenError("COM3", "/dev/ttyACM0", c.err, "ModemManager (pid 812)",
                                     true, "dialout");
    EXPECT_EQ(r.failure, c.failure) << c.err;
    // A null detail leaves the text unchecked for ENOMEM and EIO; only the failure kind and the
    // remedy are compared.
    if (c.detail) {
      EXPECT_EQ(r.detail, c.detail);
    }
    EXPECT_EQ(r.remedy, c.remedy) << c.err;
    EXPECT_EQ(r.retrySoon, c.retry) << c.err;
  }
  // Another holder has no remedy of ours; a device whose group gives no access, no group.
  OpenResult other = DescribeOpenError("COM3", "/dev/ttyACM0", EBUSY, "minicom (pid 9)", false, "");
  EXPECT_EQ(other.detail, "/dev/ttyACM0: in use by minicom (pid 9)");
  EXPECT_EQ(other.remedy, "");
  // With no holder known, the detail falls back to "another program".
  EXPECT_EQ(DescribeOpenError("COM3", "/dev/ttyACM0", EBUSY, "", false, "").detail,
            "/dev/ttyACM0: in use by another program");
  // Without a group that grants access, a denied open names no group, points to the administrator
  // and is not retried soon.
  OpenResult denied = DescribeOpenError("COM3", "/dev/ttyACM0", EACCES, "", false, "");
  EXPECT_EQ(denied.remedy, "the user needs read and write access to it (ask the administrator)");
  EXPECT_FALSE(denied.retrySoon);
}

}  // namespace
}  // namespace zefra
