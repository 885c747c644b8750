// The failure report and what every download does before it talks to the modem.
#include <functional>

#include "ProtocolFixture.h"
#include "protocols/ImageFile.h"

namespace zefra::test {
namespace {

using Download = int (Protocols::*)();

// One download routine under test: its name for the test suffix, the member to call, the modem
// family to set before the call, and whether the routine checks the modem's identity before
// anything else.
struct Routine {
  const char* name;
  Download run;
  int family;
  bool validates;
};

const Routine kRoutines[] = {
    {"Loader", &Protocols::RunLoaderDownload, kFamilyTessin, true},
    {"SingleModem", &Protocols::RunSingleModemDownload, kFamilyVeloma, true},
    {"Rack", &Protocols::RunRackDownload, kFamilyCalvent, false},
    {"BootPrompt", &Protocols::RunBootPromptDownload, kFamilyPramond, true},
};

class DownloadGateTest : public ProtocolTest, public ::testing::WithParamInterface<Routine> {
 protected:
  // The family is set and both files are written before any test runs, so a failure can only come
  // from the gate under test and not from a missing file.
  DownloadGateTest() {
    doc.m_nModemFamily = GetParam().family;
    SetImage("fw.s37", sim::MakeSRecordImage(100));
    SetLoader("ld.s37", sim::MakeSRecordImage(50));
  }
  // Calls the routine's member pointer on the fixture's Protocols object.
  int Run() { return (protocols.*GetParam().run)(); }
};

// With the port closed, every routine returns 1, clears the reported flag and leaves the log, the
// boxes and the port untouched.
TEST_P(DownloadGateTest, PortNotOpenFailsWithoutAWordOrAByte) {
  doc.m_bPortOpen = 0;
  protocols.m_bFailureReported = 1;  // left from an earlier run
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(protocols.m_bFailureReported, 0);  // armed again, and nothing reported
  EXPECT_TRUE(ui.logLines.empty());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(port.written.empty());
}

// Validating routines send "ati3" and get an answer that differs from m_strResponse1, so they fail
// after that one command.
TEST_P(DownloadGateTest, RefusedModemFailsWithOnlyTheRefusal) {
  doc.m_strAtCommand1 = "ATI3";
  doc.m_strResponse1 = "Tessin 336";
  doc.m_strProductName = "Tessin 336";
  modem.On("ati3\r\n", "\r\nSomething else\r\n\r\nOK\r\n");
  const int result = Run();
  if (!GetParam().validates) {
    // The rack is not identified here: it goes on to its reset.
    EXPECT_EQ(modem.Count("ati3\r\n"), 0);
    return;
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{"Selected modem Korvo V.90 on COM1 is not "
                                                     "a valid Tessin 336 modem"}));
  // The refusal is shown in a box but not counted as a failed upgrade.
  EXPECT_EQ(Reports(), 0);
  EXPECT_EQ(port.written, "ati3\r\n");
}

// Each instance is named after Routine::name, so a failure reads as ".../Loader" or ".../Rack".
INSTANTIATE_TEST_SUITE_P(Downloads, DownloadGateTest, ::testing::ValuesIn(kRoutines),
                         [](const auto& info) { return std::string(info.param.name); });

class FailureReportTest : public ProtocolTest {};

// The second call adds nothing, because the first call set m_bFailureReported to 1.
TEST_F(FailureReportTest, ReportsOncePerRunWithTheSupportContact) {
  protocols.ReportUpgradeFailure();
  protocols.ReportUpgradeFailure();
  EXPECT_EQ(ui.logLines, (std::vector<std::string>{"Modem failed firmware upgrade!",
                                                   "Contact Korvo customer support at 555 0100"}));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Failed firmware upgrade\nContact Korvo customer support at 555 0100\n");
  EXPECT_EQ(ui.boxes[0].caption, "Zefra");
  EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(protocols.m_bFailureReported, 1);
}

// Empty brand and phone texts leave a double space and nothing after "at".
TEST_F(FailureReportTest, EmptyTextsStayEmptyAndANewRunReportsAgain) {
  doc.m_strBrandName.clear();
  doc.m_strSupportPhone.clear();
  protocols.ReportUpgradeFailure();
  EXPECT_EQ(ui.logLines.back(), "Contact  customer support at ");
  // The next download arms the report again (it fails on its closed port before talking).
  doc.m_nModemFamily = kFamilyVeloma;
  doc.m_bPortOpen = 0;
  // Even a run that fails at once on its closed port clears the flag, so the next report shows a
  // second box.
  protocols.RunSingleModemDownload();
  protocols.ReportUpgradeFailure();
  EXPECT_EQ(FailureBoxes(), 2);
}

// The piece starts 70000 bytes in and is 26 bytes long; ReadLine returns the bytes it copied and 0
// at the piece's end.
TEST(ImageFileTest, ReadsLinesThroughItsBufferAndStopsAtThePieceEnd) {
  ScratchDir dir;
  const std::string before(70000, 'x');  // longer than the buffer
  const std::string piece = "S1AB\r\r\nS2CD\nS9 no line end";
  const std::string path = dir.Write("exe", before + piece + "TRAILER\n");
  ImageFile image;
  ASSERT_EQ(image.OpenPiece(path, before.size(), static_cast<uint32_t>(piece.size())),
            ImageFile::OpenStatus::Ok);
  EXPECT_EQ(image.Length(), piece.size());
  char line[8];
  std::vector<std::string> got;
  for (uint32_t n; (n = image.ReadLine(line, sizeof line)) > 0;) got.emplace_back(line, n);
  // The line buffer of 8 cuts a longer line into pieces; the image ends where the piece does.
  EXPECT_EQ(got, (std::vector<std::string>{"S1AB\r\r\n", "S2CD\n", "S9 no li", "ne end"}));
  image.Rewind();
  // Rewind goes back to the piece's start, not to the start of the file.
  EXPECT_EQ(image.ReadLine(line, sizeof line), 7u);
  EXPECT_EQ(std::string(line, 7), "S1AB\r\r\n");

  // Only 34 bytes lie after the offset, so a piece of 1000 is TooShort.
  EXPECT_EQ(image.OpenPiece(path, before.size(), 1000), ImageFile::OpenStatus::TooShort);
  EXPECT_EQ(image.OpenWhole(dir.path() + "/none"), ImageFile::OpenStatus::CannotOpen);
  ASSERT_EQ(image.OpenWhole(path), ImageFile::OpenStatus::Ok);
  // The whole file is 70000 + 26 + 8 bytes, the last 8 being "TRAILER\n".
  EXPECT_EQ(image.Length(), before.size() + piece.size() + 8);
}

TEST_F(FailureReportTest, ProgramFileShorterThanItsPackageIsAnOpenFailure) {
  doc.m_nModemFamily = kFamilyVeloma;
  const std::string image = sim::MakeSRecordImage(100);
  UseUpgradeExecutable("", image);
  // The firmware is counted 5000 bytes past the file's end, so opening that piece fails before the
  // port is used.
  doc.m_nFirmwareSize += 5000;  // a file damaged after the start
  EXPECT_EQ(protocols.RunSingleModemDownload(), 1);
  EXPECT_EQ(ui.BoxTexts().front(), "Could not open file " + h.app.m_strProgramFile);
  EXPECT_EQ(ui.logLines[1], "The program file ends before its firmware does");
  EXPECT_EQ(Reports(), 1);
  EXPECT_TRUE(port.written.empty());
}

}  // namespace
}  // namespace zefra::test
