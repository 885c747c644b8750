// An upgrade looks at its images before it asks to begin: a damaged one ends the run with a
// message and a log line, and the modem is never touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RunHarness.h"
#include "fakes/PackageWorkspace.h"
#include "fakes/ZspBytes.h"
#include "package/DocumentFile.h"

namespace zefra::test {
namespace {

using Strings = std::vector<std::string>;

const char* const kBegin = "Begin Veloma upgrade?\nWARNING: Do not interrupt upgrade process!";

class UpgradeImageCheckTest : public RunHarness, public ::testing::Test {
 protected:
  PackageWorkspace ws;
  std::string good = MakeSRecords(5, 1);
  std::string bad = MakeSRecords(1, 2) + "S1061000010203E4\r\n";

  void ExpectRefusedUntouched(FakeSerialPort& modem, const std::string& fault,
                              const char* piece) {
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, fault + "\nThe " + piece +
                                    " is not a well-formed S-record image; nothing was sent to "
                                    "the modem.");
    EXPECT_EQ(ui.boxes[0].caption, "Zefra");
    EXPECT_EQ(ui.logLines, (Strings{"ERROR: " + fault, "ABORTED: Firmware upgrade aborted..."}));
    EXPECT_TRUE(calls.empty()) << "no download, no settings saved";
    EXPECT_TRUE(ui.modemChoices.empty());
    EXPECT_FALSE(modem.open);
    EXPECT_EQ(modem.written, "");
    EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
    EXPECT_EQ(doc.m_bPortOpen, 0);
  }
};

TEST_F(UpgradeImageCheckTest, BuilderModeChecksTheFilesBesideTheSettings) {
  FakeSerialPort& modem = AddModem(0, 3, "Korvo Veloma", 1);
  ws.Write("fw.s37", bad);
  doc.m_szSettingsDir = ws.Dir() + "/";
  doc.m_strFirmwareFile = "fw.s37";
  run.OnRunUpgrade();
  ExpectRefusedUntouched(modem, "fw.s37 line 4: checksum mismatch", "firmware");

  // The same run with a good image goes on to ask.
  ws.Write("fw.s37", good);
  ui.boxes.clear();
  ui.logLines.clear();
  doc.m_bUpgradeInProgress = 1;
  ui.answers = {MsgAnswer::No};
  run.OnRunUpgrade();
  EXPECT_EQ(ui.BoxTexts(), Strings{kBegin});
}

// The rules of check and build: an image made by a common tool (empty line and 0x1A at its end)
// goes on; one whose count record misses a dropped data line is refused.
TEST_F(UpgradeImageCheckTest, TheRulesOfCheckAndBuildHoldHereToo) {
  FakeSerialPort& modem = AddModem(0, 3, "Korvo Veloma", 1);
  doc.m_szSettingsDir = ws.Dir() + "/";
  doc.m_strFirmwareFile = "fw.s37";
  ws.Write("fw.s37", good + "\r\n\x1A");
  ui.answers = {MsgAnswer::No};
  run.OnRunUpgrade();
  EXPECT_EQ(ui.BoxTexts(), Strings{kBegin});

  ws.Write("fw.s37", good.substr(0, good.rfind("S7")) + "S5030004F8\r\n");
  ui.boxes.clear();
  ui.logLines.clear();
  doc.m_bUpgradeInProgress = 1;
  run.OnRunUpgrade();
  ExpectRefusedUntouched(modem,
                         "fw.s37 line 7: data record count mismatch: the count record gives 4, 5 "
                         "data records precede it",
                         "firmware");
}

// A FIFO as the image would block the transfer's open for ever; it is refused by name.
TEST_F(UpgradeImageCheckTest, AnImageThatIsNoRegularFileIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs";
#else
  FakeSerialPort& modem = AddModem(0, 3, "Korvo Veloma", 1);
  const std::string fifo = ws.Path("fw.s37");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Held open for writing too, so that nothing here can block on it.
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  doc.m_szSettingsDir = ws.Dir() + "/";
  doc.m_strFirmwareFile = "fw.s37";
  run.OnRunUpgrade();
  ::close(held);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "fw.s37 is not a regular file; nothing was sent to the modem.");
  EXPECT_EQ(ui.logLines, (Strings{"ERROR: fw.s37 is not a regular file",
                                  "ABORTED: Firmware upgrade aborted..."}));
  EXPECT_TRUE(ui.modemChoices.empty());
  EXPECT_FALSE(modem.open);
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
#endif
}

TEST_F(UpgradeImageCheckTest, AnUpgradeExecutableChecksItsPieces) {
  FakeSerialPort& modem = AddModem(0, 3, "Korvo Tessin", 1);
  PackagePieces p;
  ZspValues v;
  v.number = {{"m_nModemFamily", kFamilyTessin}};
  v.text = {{"m_strLoadModuleFile", "load.s37"}, {"m_strFirmwareFile", "fw.s37"},
            {"m_strProductName", "Veloma"}};
  p.settings = ZspBytes(7, v);
  p.module = "S1061000010203E3\r\n\r\nS1061000010203E3\r\n";
  p.firmware = good;
  app.m_bUpgradeExe = 1;
  app.m_strProgramFile = ws.Write("upgrade", PackageBytes(p));
  doc.m_bSettingsLoaded = 0;  // the package is read once, at the start
  ASSERT_EQ(OpenDocumentFile(doc, app, ui, app.m_strProgramFile), DocFileResult::Ok);
  ASSERT_EQ(doc.m_bPackageValid, 1);
  doc.m_bModemsDetected = 1;
  doc.m_bUpgradeInProgress = 1;

  run.OnRunUpgrade();
  ExpectRefusedUntouched(modem, "load.s37 line 2: empty line", "loader module");
}

}  // namespace
}  // namespace zefra::test
