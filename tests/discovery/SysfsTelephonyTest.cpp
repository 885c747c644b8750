// The Linux line service on sysfs trees of our own: tests/data/sysfs-usb-modems is laid out
// like /sys (class/tty/<name> -> the tty below its USB interface, device -> the interface,
// whose parent holds the USB descriptors), with two CDC-ACM modems, a vendor-class device
// that cdc_acm also serves, a microcontroller board of the CDC-ACM class without an AT
// command set (interface protocol 0), and a platform serial port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/AppState.h"
#include "discovery/LineDiscovery.h"
#include "discovery/ModemDetection.h"
#include "discovery/ModemSelection.h"
#include "discovery/SysfsTelephony.h"
#include "discovery/UsbSerialInfo.h"
#include "fakes/ScriptedFrontEnd.h"

namespace zefra {
namespace {
namespace fs = std::filesystem;

const fs::path kTree = fs::path(ZEFRA_TEST_DATA_DIR) / "sysfs-usb-modems";

SysfsTelephony::PortNameOf MapOf(std::map<std::string, std::string> map) {
  return [map](const std::string& device) {
    auto it = map.find(device);
    return it == map.end() ? std::string() : it->second;
  };
}

TEST(SysfsTelephony, FindsTheCdcAcmModems) {
  const std::vector<UsbModem> modems = FindUsbModems(kTree);
  ASSERT_EQ(modems.size(), 2u);
  EXPECT_EQ(modems[0].ttyName, "ttyACM0");
  EXPECT_EQ(modems[0].devicePath, "/dev/ttyACM0");
  EXPECT_EQ(modems[0].manufacturer, "Korvo Systems");
  EXPECT_EQ(modems[0].product, "Tessin USB 56K");
  EXPECT_EQ(modems[1].devicePath, "/dev/ttyACM1");
  EXPECT_EQ(UsbModemLabel(modems[1]), "Korvo Systems Veloma USB 56K");
}

class SysfsDiscoveryTest : public ::testing::Test {
 protected:
  CZefraDoc doc;
  AppState app;
  test::FakeClock clock;
  test::ScriptedFrontEnd ui{doc, clock};
  SysfsTelephony tapi{MapOf({{"/dev/ttyACM0", "COM3"}, {"/dev/ttyACM1", "COM4"}}), kTree};
  LineDiscovery lines{doc, app, ui, tapi};
};

TEST_F(SysfsDiscoveryTest, ModemsAreListedByNameAndReachedByTheirCom) {
  lines.EnumerateModemLines();
  ASSERT_EQ(doc.m_nPortCount, 2);
  EXPECT_EQ(doc.m_astrLineNames[0], "Korvo Systems Tessin USB 56K");
  EXPECT_EQ(doc.m_astrLineNames[1], "Korvo Systems Veloma USB 56K");
  EXPECT_EQ(doc.m_bNoLineDevices, 0);
  EXPECT_EQ(doc.m_dwTapiApiVersion, kTapiVersion14);

  EXPECT_EQ(lines.OpenLineComPort(1), 1);
  EXPECT_EQ(doc.m_strPortName, "COM4");
  EXPECT_EQ(lines.OpenLineComPort(0), 1);
  EXPECT_EQ(doc.m_strPortName, "COM3");
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(tapi.OpenApps() + tapi.OpenLines() + tapi.OpenCalls(), 0u);
}

TEST_F(SysfsDiscoveryTest, AModemTheMapDoesNotKnowDoesNotOpen) {
  SysfsTelephony partial{MapOf({{"/dev/ttyACM0", "COM3"}}), kTree};
  LineDiscovery d{doc, app, ui, partial};
  doc.m_strPortName = "before";
  EXPECT_EQ(d.OpenLineComPort(1), 0);
  EXPECT_EQ(doc.m_strPortName, "before");
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SysfsDiscoveryTest, NoTtysMeansNoLineDevices) {
  tapi.SetSysfsRoot(kTree / "devices");  // a tree without class/tty
  lines.EnumerateModemLines();
  EXPECT_EQ(doc.m_bNoLineDevices, 1);
  EXPECT_TRUE(ui.boxes.empty());
}

// A tree written by the test: the order of the tty numbers and the descriptors a device may
// leave out.
TEST(SysfsTelephony, OrderAndMissingDescriptors) {
  const fs::path root = fs::path(testing::TempDir()) / "sysfs-order";
  fs::remove_all(root);
  auto modem = [&](const std::string& tty, const std::string& manufacturer,
                   const std::string& product, const char* protocol = "01") {
    const fs::path usb = root / "devices" / ("usb-" + tty);
    const fs::path interface = usb / "if0";
    fs::create_directories(interface / "tty" / tty);
    std::ofstream(interface / "bInterfaceClass") << "02\n";
    std::ofstream(interface / "bInterfaceSubClass") << "02\n";
    std::ofstream(interface / "bInterfaceProtocol") << protocol << "\n";
    if (!manufacturer.empty()) std::ofstream(usb / "manufacturer") << manufacturer << "\n";
    if (!product.empty()) std::ofstream(usb / "product") << "  " << product << " \n";
    fs::create_directory_symlink("../../../if0", interface / "tty" / tty / "device");
    fs::create_directories(root / "class" / "tty");
    fs::create_directory_symlink(fs::path("../../devices") / ("usb-" + tty) / "if0" / "tty" / tty,
                                 root / "class" / "tty" / tty);
  };
  modem("ttyACM10", "Maker", "");
  modem("ttyACM2", "", "Only Product");
  modem("ttyACM3", "", "");

  SysfsTelephony tapi{MapOf({}), root};
  CZefraDoc doc;
  AppState app;
  test::FakeClock clock;
  test::ScriptedFrontEnd ui{doc, clock};
  LineDiscovery lines{doc, app, ui, tapi};
  lines.EnumerateModemLines();
  ASSERT_EQ(doc.m_nPortCount, 3);
  EXPECT_EQ(doc.m_astrLineNames[0], "Only Product");
  EXPECT_EQ(doc.m_astrLineNames[1], "Line Unnamed");
  EXPECT_EQ(doc.m_astrLineNames[2], "Maker");
  fs::remove_all(root);
}

// Only interfaces with an AT command set (protocols 1 to 6) are modem lines; identical modems
// get labels of their own, so the label chosen is the modem opened.
TEST(SysfsTelephony, OnlyAtCommandInterfacesAreLinesAndIdenticalModemsAreToldApart) {
  const fs::path root = fs::path(testing::TempDir()) / "sysfs-protocols";
  fs::remove_all(root);
  auto device = [&](const std::string& tty, const std::string& product, const char* protocol) {
    const fs::path interface = root / "devices" / ("usb-" + tty) / "if0";
    fs::create_directories(interface / "tty" / tty);
    std::ofstream(interface / "bInterfaceClass") << "02\n";
    std::ofstream(interface / "bInterfaceSubClass") << "02\n";
    std::ofstream(interface / "bInterfaceProtocol") << protocol << "\n";
    std::ofstream(interface.parent_path() / "manufacturer") << "Korvo Systems\n";
    std::ofstream(interface.parent_path() / "product") << product << "\n";
    fs::create_directory_symlink("../../../if0", interface / "tty" / tty / "device");
    fs::create_directories(root / "class" / "tty");
    fs::create_directory_symlink(fs::path("../../devices") / ("usb-" + tty) / "if0" / "tty" / tty,
                                 root / "class" / "tty" / tty);
  };
  device("ttyACM0", "Veloma USB 56K", "01");
  device("ttyACM1", "Board", "00");   // no AT commands
  device("ttyACM2", "Board", "ff");   // vendor protocol
  device("ttyACM3", "Veloma USB 56K", "01");
  device("ttyACM4", "Cellular", "06");
  device("ttyACM5", "Veloma USB 56K", "02");
  device("ttyACM6", "Board", "07");

  std::vector<std::string> ttys;
  for (const UsbModem& m : FindUsbModems(root)) ttys.push_back(m.ttyName);
  EXPECT_EQ(ttys, (std::vector<std::string>{"ttyACM0", "ttyACM3", "ttyACM4", "ttyACM5"}));

  SysfsTelephony tapi{MapOf({{"/dev/ttyACM0", "COM1"}, {"/dev/ttyACM3", "COM2"},
                             {"/dev/ttyACM4", "COM3"}, {"/dev/ttyACM5", "COM4"}}),
                      root};
  CZefraDoc doc;
  AppState app;
  test::FakeClock clock;
  test::ScriptedFrontEnd ui{doc, clock};
  LineDiscovery lines{doc, app, ui, tapi};
  lines.EnumerateModemLines();
  ASSERT_EQ(doc.m_nPortCount, 4);
  EXPECT_EQ(doc.m_astrLineNames[0], "Korvo Systems Veloma USB 56K");
  EXPECT_EQ(doc.m_astrLineNames[1], "Korvo Systems Veloma USB 56K ttyACM3");
  EXPECT_EQ(doc.m_astrLineNames[2], "Korvo Systems Cellular");
  EXPECT_EQ(doc.m_astrLineNames[3], "Korvo Systems Veloma USB 56K ttyACM5");
  // The label of the second identical modem leads to its own port.
  EXPECT_EQ(LastIndexOfLabel(doc, "Korvo Systems Veloma USB 56K"), 0);
  EXPECT_EQ(lines.OpenLineComPort(LastIndexOfLabel(doc, doc.m_astrLineNames[1])), 1);
  EXPECT_EQ(doc.m_strPortName, "COM2");
  fs::remove_all(root);
}

// A board without an AT command set is no modem line, so the ports are probed as without any
// line at all.
TEST_F(SysfsDiscoveryTest, ABoardWithoutAtCommandsLeavesTheProbingToGoOn) {
  const fs::path root = fs::path(testing::TempDir()) / "sysfs-board";
  fs::remove_all(root);
  fs::create_directories(root / "class" / "tty");
  fs::create_directory_symlink(
      fs::absolute(kTree / "devices/pci0000.00/usb1/1-4/1-4.1.0/tty/ttyACM3"),
      root / "class" / "tty" / "ttyACM3");
  tapi.SetSysfsRoot(root);
  doc.m_nPortOpenMode = 4;
  doc.m_nModemFamily = kFamilyVeloma;
  doc.m_bDetectRequested = 1;
  int probes = 0;
  DetectModems(doc, ui, lines, [&] {
    ++probes;
    return 1;
  });
  EXPECT_EQ(doc.m_bNoLineDevices, 1);
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(doc.m_nPortOpenMode, 3);
  EXPECT_EQ(doc.m_bModemsDetected, 1);
  fs::remove_all(root);
}

TEST(UsbSerialInfo, TheUsbDeviceBehindATtyIsFoundThroughSysfs) {
  const std::optional<UsbSerialInfo> modem = FindUsbSerialInfo("/dev/ttyACM0", kTree);
  ASSERT_TRUE(modem);
  EXPECT_EQ(modem->vendorId, "0fe3");
  EXPECT_EQ(modem->productId, "0101");
  EXPECT_EQ(modem->manufacturer, "Korvo Systems");
  EXPECT_EQ(modem->product, "Tessin USB 56K");
  EXPECT_EQ(modem->serial, "KV0001234");
  const std::optional<UsbSerialInfo> board = FindUsbSerialInfo("/dev/ttyACM3", kTree);
  ASSERT_TRUE(board);
  EXPECT_EQ(board->product, "Microcontroller Board");
  EXPECT_EQ(board->serial, "");
  EXPECT_FALSE(FindUsbSerialInfo("/dev/ttyS0", kTree));   // a platform UART
  EXPECT_FALSE(FindUsbSerialInfo("/dev/pts/3", kTree));   // no sysfs entry at all
}

}  // namespace
}  // namespace zefra
