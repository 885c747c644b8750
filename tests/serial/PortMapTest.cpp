/*
 * Checks how PortMap turns COMn names into port numbers and builds its number-to-device map from a
 * comma list, a file and a list of present devices, with earlier sources keeping their numbers. It
 * also checks the refusals, with reasons, that bad entries produce, how serial devices are found
 * under a dev and sys tree, and where the user file lives. TempDir gives each test its own
 * directory under /tmp, removed with everything in it when the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "serial/PortMap.h"

namespace zefra {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/zefra-portmap-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  // Parent directories are made first so nested names such as "sys/ttyS0/type" can be written; the
  // temporary ofstream is flushed and closed at the end of the statement.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((path / rel).parent_path());
    std::ofstream(path / rel) << text;
  }
};

// Only COM1 to COM65 give a number and anything else gives 0: the prefix is matched without regard
// to case, but a leading zero or trailing characters spoil the name.
TEST(PortMap, ParsesPortNames) {
  EXPECT_EQ(PortMap::ParsePortName("COM1"), 1);
  EXPECT_EQ(PortMap::ParsePortName("com65"), 65);
  EXPECT_EQ(PortMap::ParsePortName("COM0"), 0);
  EXPECT_EQ(PortMap::ParsePortName("COM01"), 0);
  EXPECT_EQ(PortMap::ParsePortName("COM"), 0);
  EXPECT_EQ(PortMap::ParsePortName("COM2x"), 0);
  EXPECT_EQ(PortMap::ParsePortName("/dev/ttyS0"), 0);
}

TEST(PortMap, EarlierSourcesKeepTheirNumbersAndDevicesFillTheGaps) {
  TempDir dir;
  // In the file an entry is "COMn DEVICE" with a space, while the list uses "COMn=DEVICE"; '#'
  // lines are skipped without a refusal.
  dir.Write("ports", "# modems on the bench\nCOM2 /dev/ttyUSB7\nCOM3 /dev/ttyUSB3\n"
                     "COM4\nbogus line here\n");
  PortMap map;
  using R = PortMap::Refusal;
  // Spaces around list entries are trimmed; the bad LPT1 entry is refused while the two good ones
  // are kept.
  EXPECT_EQ(map.AddFromList(" COM1=/dev/pts/3 , COM2=/dev/ttyUSB0,LPT1=/dev/x"),
            (std::vector<R>{{"LPT1=/dev/x", "LPT1: not a port name (COM1 to COM65)"}}));
  // COM2 is already taken from the list, so the file's COM2 /dev/ttyUSB7 is passed over without a
  // refusal.
  EXPECT_EQ(map.AddFromFile((dir.path / "ports").string()),
            (std::vector<R>{{"COM4", "not COMn DEVICE"}, {"bogus line here", "more than COMn DEVICE"}}));
  // Devices fill the lowest free numbers in order: /dev/ttyACM0 gets 4, /dev/ttyUSB3 already holds
  // 3 and is skipped, and /dev/ttyS0 gets 5.
  map.AddDevices({"/dev/ttyACM0", "/dev/ttyUSB3", "/dev/ttyS0"});
  EXPECT_EQ(map.Entries(), (std::map<int, std::string>{{1, "/dev/pts/3"},
                                                       {2, "/dev/ttyUSB0"},
                                                       {3, "/dev/ttyUSB3"},
                                                       {4, "/dev/ttyACM0"},
                                                       {5, "/dev/ttyS0"}}));
  EXPECT_EQ(map.DeviceOf("COM2"), "/dev/ttyUSB0");
  EXPECT_EQ(map.DeviceOf("COM9"), "");
  EXPECT_EQ(map.NumberOf("/dev/ttyACM0"), 4);
  // An unmapped device gets the next free number (6), and assigning it again returns the same
  // number instead of adding a second entry.
  EXPECT_EQ(map.Assign("/dev/pts/9"), 6);
  EXPECT_EQ(map.Assign("/dev/pts/9"), 6);
  EXPECT_TRUE(map.AddFromFile((dir.path / "missing").string()).empty());
}

// Entries that cannot be right are left out with the reason, and the good ones stay.
TEST(PortMap, MalformedEntriesAreRefusedAndTheGoodOnesKept) {
  PortMap map;
  using R = PortMap::Refusal;
  // An entry joined by ';' is refused whole, so COM1 and COM2 are never added and only COM3
  // survives.
  EXPECT_EQ(map.AddFromList("COM1=/dev/pts/9;COM2=/dev/pts/8,COM99=,COM3=/dev/pts/4,COM66=/dev/x,"
                            "COM5=,COM6=pts/2,COM7"),
            (std::vector<R>{
                {"COM1=/dev/pts/9;COM2=/dev/pts/8",
                 "more than one entry; separate them with commas"},
                {"COM99=", "COM99: out of range (COM1 to COM65)"},
                {"COM66=/dev/x", "COM66: out of range (COM1 to COM65)"},
                {"COM5=", "COM5 names no device"},
                {"COM6=pts/2", "pts/2 is not a device path (/dev/...)"},
                {"COM7", "not COMn=DEVICE"},
            }));
  EXPECT_EQ(map.Entries(), (std::map<int, std::string>{{3, "/dev/pts/4"}}));
  // The refusal text is the source name, the entry in quotes, "left out:" and the reason.
  EXPECT_EQ(DescribeRefusal("ZEFRA_PORTS", {"COM99=", "COM99: out of range (COM1 to COM65)"}),
            "ZEFRA_PORTS: \"COM99=\" left out: COM99: out of range (COM1 to COM65)");
  EXPECT_EQ(PortMap::ParsePortName("COM66"), 0);
  EXPECT_EQ(PortMap::PortNameProblem("COM65"), "");
}

TEST(PortMap, FindsUsbModemsThenUartsWithHardware) {
  TempDir dir;
  for (const char* n : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "tty0"})
    dir.Write(std::string("dev/") + n, "");
  dir.Write("sys/ttyS0/type", "4\n");
  dir.Write("sys/ttyS1/type", "0\n");
  dir.Write("sys/ttyS2/type", "17\n");
  const std::string dev = (dir.path / "dev").string();
  // USB modems come first, ttyACM before ttyUSB, sorted by number (USB2 before USB10); then come
  // the ttyS ports whose sys type is not 0. ttyS1 (type 0) and tty0 are left out.
  EXPECT_EQ(PortMap::SerialDevicesPresent(dev, (dir.path / "sys").string()),
            (std::vector<std::string>{dev + "/ttyACM0", dev + "/ttyUSB2", dev + "/ttyUSB10",
                                      dev + "/ttyS0", dev + "/ttyS2"}));
}

TEST(PortMap, TheUserFileLivesInTheKorvoConfigDirectory) {
  // The variable is saved and restored afterwards so later tests see the environment they started
  // with.
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
  EXPECT_EQ(PortMap::UserFilePath(), "/home/u/.cfg/Korvo/zefra-ports");
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace zefra
