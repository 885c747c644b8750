// The Linux line service on sysfs trees of our own: tests/data/sysfs-usb-modems is laid out
// like /sys (class/tty/<name> -> the tty below its USB interface, device -> the interface,
// whose parent holds the USB descriptors), with two CDC-ACM modems, a vendor-class device
// that cdc_acm also serves, and a platform serial port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "fakes/ScriptedFrontEnd.h"
#include "discovery/LineDiscovery.h"
#include "discovery/SysfsTelephony.h"
#include "run/AppState.h"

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
                   const std::string& product) {
    const fs::path usb = root / "devices" / ("usb-" + tty);
    const fs::path interface = usb / "if0";
    fs::create_directories(interface / "tty" / tty);
    std::ofstream(interface / "bInterfaceClass") << "02\n";
    std::ofstream(interface / "bInterfaceSubClass") << "02\n";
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

}  // namespace
}  // namespace zefra
