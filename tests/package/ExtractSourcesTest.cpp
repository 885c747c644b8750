/*
 * Tests for extracting the loader module and firmware back out of an upgrade executable. Each test
 * builds a package from settings in a PackageWorkspace, queues the file dialog answers the
 * ScriptedFrontEnd hands out in order, and runs OnExtractFromOtherExe or OnExtractSourceFiles. The
 * first asks for the executable, then the module output, then the firmware output. The second
 * works on the package the document opened in upgrade mode (m_bUpgradeExe set, m_strProgramFile
 * naming it), so no open dialog comes first. When the queue runs dry, the dialog counts as
 * cancelled. The checks look at output bytes, recorded dialogs, message boxes, progress calls and
 * the document's fields.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/AppState.h"
#include "fakes/FakeClock.h"
#include "fakes/PackageWorkspace.h"
#include "fakes/ScriptedFrontEnd.h"
#include "fakes/WindowProgramStandIn.h"
#include "package/BuildExecutable.h"
#include "package/DocumentFile.h"
#include "package/ExtractSources.h"
#include "package/RecordDefaults.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra::test {
namespace {

class ExtractSourcesTest : public ::testing::Test {
 protected:
  // Holds every input and output of a test; Path turns a name into its full path.
  PackageWorkspace ws;
  FakeClock clock;
  CZefraDoc doc;
  ScriptedFrontEnd ui{doc, clock};
  AppState app;  // the builder
  // CR LF lines, the last one without its line end.
  std::string module = MakeSRecords(30, 7, "\r\n", false);
  // Under 100 bytes, LF lines, the last one without its line feed.
  std::string smallFirmware = MakeSRecords(1, 8, "\n", false);
  // Far over 100 bytes, so its progress counts hundredths of its size rather than single bytes.
  std::string bigFirmware = MakeSRecords(800, 9);

  // The size assertion keeps the Tessin test's progress at one step per byte, so its last percent
  // text equals the firmware's size.
  void SetUp() override {
    ASSERT_LT(smallFirmware.size(), 100u);
    ws.Write("zefra", PackageWorkspace::Read(WindowProgramStandIn()), 0755);
    ws.Write("loader.s37", module);
    ws.Write("small.s37", smallFirmware);
    ws.Write("big.s37", bigFirmware);
  }

  // Builds an upgrade executable with a builder document of its own, so the extracting
  // document keeps its own settings.
  std::string Build(int family, const std::string& moduleName, const std::string& firmwareName,
                    const std::string& settingsName = "pkg.zsp", const std::string& out = "pkg.exe") {
    CZefraDoc builder;
    ScriptedFrontEnd builderUi(builder, clock);
    AppState builderApp;
    // The settings must open cleanly before BuildExecutableTo, which takes both the settings path
    // and the output path; EXPECT is used because this helper returns a value.
    const std::string settings = ws.WriteSettings(settingsName, family, moduleName, firmwareName);
    EXPECT_EQ(OpenDocumentFile(builder, builderApp, builderUi, settings), DocFileResult::Ok);
    EXPECT_TRUE(BuildExecutableTo(builder, builderUi, settings, ws.Path(out)));
    return ws.Path(out);
  }

  // Queues one dialog answer; answers are used in the order they were queued.
  void Choose(const std::string& path) { ui.fileChoices.push_back({FileDialogResult::Chosen, path}); }

  // The builder's own settings, to see that extraction leaves them alone.
  void GiveDocOwnSettings() {
    // The three names below override the Veloma defaults with values a package never holds, so any
    // write by extraction would show.
    ApplyNewDefaults(doc, kFamilyVeloma);
    doc.m_strLoadModuleFile = "NOFILEHERE";
    doc.m_strFirmwareFile = "own.s37";
    doc.m_strProductName = "Modem X";
  }
};

TEST_F(ExtractSourcesTest, TessinRoundTripIsByteExact) {
  const std::string exe = Build(kFamilyTessin, "loader.s37", "small.s37");
  GiveDocOwnSettings();
  Choose(exe);
  Choose(ws.Path("out/module.txt"));
  Choose(ws.Path("out/firmware.txt"));
  // Created beforehand: an output in a directory that does not exist fails as a file open error.
  std::filesystem::create_directory(ws.Path("out"));

  OnExtractFromOtherExe(doc, app, ui);

  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/module.txt")), module);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/firmware.txt")), smallFirmware);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "File Extraction Completed");
  EXPECT_EQ(ui.boxes[0].caption, "File Extraction");
  EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);

  ASSERT_EQ(ui.fileDialogs.size(), 3u);
  const FileDialogRequest& open = ui.fileDialogs[0];
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.title, "Extract Source from EXE File");
  EXPECT_EQ(open.defaultExtension, "EXE");
  EXPECT_EQ(open.initialName, "*.EXE");
  EXPECT_EQ(open.filter, "Zefra Executable (*.EXE) | * | All Files (*.*) | * ||");
  const FileDialogRequest& mod = ui.fileDialogs[1];
  EXPECT_TRUE(mod.save);
  EXPECT_EQ(mod.title, "Save Module Source File");
  EXPECT_EQ(mod.defaultExtension, "");
  EXPECT_EQ(mod.initialName, "loader.s37");
  EXPECT_EQ(mod.filter, "Zefra Source Files (*.*) | * ||");
  EXPECT_TRUE(mod.confirmOverwrite);
  EXPECT_EQ(ui.fileDialogs[2].title, "Save Firmware Source File");
  EXPECT_EQ(ui.fileDialogs[2].initialName, "small.s37");

  // One window for both copies: the module by bytes, the small firmware a step a byte.
  EXPECT_EQ(ui.progressCaption, "Modem X Firmware Upgrade");
  // One status line per copied piece, each naming the stored file name rather than the chosen
  // output path.
  EXPECT_EQ(ui.progressStatuses, (std::vector<std::string>{"Extracting file -> loader.s37",
                                                           "Extracting file -> small.s37"}));
  EXPECT_EQ(ui.progressDestroys, 1);
  EXPECT_FALSE(ui.progressOpen);
  EXPECT_EQ(ui.progressUpper, 100);
  // The small firmware moves a step per byte: a 60-byte image ends on "60%".
  EXPECT_EQ(ui.progressPercentTexts.back(), std::to_string(smallFirmware.size()) + "%");
  EXPECT_NE(std::find(ui.progressPercentTexts.begin(), ui.progressPercentTexts.end(), "100%"),
            ui.progressPercentTexts.end())
      << "the module copy ends at its full range";

  // The document's own settings are as they were; the bookkeeping is the other package's.
  EXPECT_EQ(doc.m_strLoadModuleFile, "NOFILEHERE");
  EXPECT_EQ(doc.m_strFirmwareFile, "own.s37");
  EXPECT_EQ(doc.m_nModemFamily, kFamilyVeloma);
  // Only the m_strOther fields and the read sizes take the other package's values.
  EXPECT_EQ(doc.m_strOtherLoadModuleFile, "loader.s37");
  EXPECT_EQ(doc.m_strOtherFirmwareFile, "small.s37");
  EXPECT_EQ(doc.m_nFormatVersion, 7);
  EXPECT_EQ(doc.m_nLoadModuleSize, module.size());
  // The command leaves builder mode as it was, yet records the opened executable as the program
  // file.
  EXPECT_EQ(app.m_bUpgradeExe, 0);
  EXPECT_EQ(app.m_strProgramFile, exe);
}

TEST_F(ExtractSourcesTest, WithoutModuleOnlyTheFirmwareIsAskedForAndTheBarCountsHundredths) {
  // The step is a hundredth rounded down: the second image holds more than 100 of them, and
  // the bar stops at its end.
  const std::string oddFirmware = MakeSRecords(40, 10);
  // The step is size/100 rounded down, so a 1050-byte image gets a step of 10 and reaches 105
  // steps; the bar must still stop at "100%".
  ASSERT_GT(oddFirmware.size() / (oddFirmware.size() / 100), 100u);
  ws.Write("odd.s37", oddFirmware);
  for (const auto& [name, firmware] : {std::pair<std::string, std::string>{"big.s37", bigFirmware},
                                       {"odd.s37", oddFirmware}}) {
    SCOPED_TRACE(name);
    // The fixture's front end is shared by both loop runs, so its recordings are cleared each
    // time.
    ui.fileDialogs.clear();
    ui.progressPercentTexts.clear();
    ui.progressStatuses.clear();
    ui.boxes.clear();
    // A Veloma package is built with a loader name given, yet only the firmware save dialog
    // follows the open dialog.
    const std::string exe = Build(kFamilyVeloma, "loader.s37", name);
    Choose(exe);
    Choose(ws.Path("fw.out"));

    OnExtractFromOtherExe(doc, app, ui);

    EXPECT_EQ(PackageWorkspace::Read(ws.Path("fw.out")), firmware);
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[1].title, "Save Firmware Source File");
    EXPECT_EQ(ui.progressStatuses, (std::vector<std::string>{"Extracting file -> " + name}));
    EXPECT_EQ(ui.progressLower, 0);
    EXPECT_EQ(ui.progressUpper, 100);
    // Every percentage from 0 to 100 once, in order.
    ASSERT_EQ(ui.progressPercentTexts.size(), 101u);
    for (int p = 0; p <= 100; ++p) EXPECT_EQ(ui.progressPercentTexts[p], std::to_string(p) + "%");
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{"File Extraction Completed"}));
  }
}

// Whether a package has a loader module is what its blocks say, not its size: an empty
// module still has its block, and the firmware stands behind it.
TEST_F(ExtractSourcesTest, AnEmptyLoaderModuleComesBackEmptyAndTheFirmwareWhole) {
  ws.Write("empty.s37", "");
  // A Tessin package with a zero-length module still asks for both outputs.
  const std::string exe = Build(kFamilyTessin, "empty.s37", "big.s37");
  Choose(exe);
  Choose(ws.Path("module.out"));
  Choose(ws.Path("fw.out"));

  OnExtractFromOtherExe(doc, app, ui);

  ASSERT_EQ(ui.fileDialogs.size(), 3u);
  EXPECT_EQ(ui.fileDialogs[1].title, "Save Module Source File");
  // Asserted first, because an empty read would otherwise hide a file that was never created.
  ASSERT_TRUE(PackageWorkspace::Exists(ws.Path("module.out")));
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("module.out")), "");
  // Compared with == so a failure does not print the whole large image.
  EXPECT_TRUE(PackageWorkspace::Read(ws.Path("fw.out")) == bigFirmware)
      << "the firmware differs from what was packaged";
  EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{"File Extraction Completed"}));
}

// Names in a package come from elsewhere: a directory part in them never chooses where
// the output goes.
TEST_F(ExtractSourcesTest, StoredNamesOfferOnlyTheirBaseNames) {
  ws.Write("set/zefra", PackageWorkspace::Read(WindowProgramStandIn()), 0755);
  ws.Write("up/loader.s37", module);
  ws.Write("set/sub\\fw.s37", smallFirmware);
  const std::string exe = Build(kFamilyTessin, "../up/loader.s37", "sub\\fw.s37", "set/u.zsp");
  // Only the executable is queued, so the module dialog gets no answer and the command ends there.
  Choose(exe);
  OnExtractFromOtherExe(doc, app, ui);  // cancelled at the module dialog

  ASSERT_EQ(ui.fileDialogs.size(), 2u);
  // "../up/loader.s37" is offered as "loader.s37".
  EXPECT_EQ(ui.fileDialogs[1].initialName, "loader.s37");
  // The stored name is kept whole; only the offered output name is cut down.
  EXPECT_EQ(doc.m_strOtherFirmwareFile, "sub\\fw.s37");
  // The helpers are fed names directly: "sub\fw.s37" gives "fw.s37", and "C:.." has no usable base
  // name, so "module.s37" is offered.
  doc.m_strLoadModuleFile = "C:..";
  doc.m_strFirmwareFile = "sub\\fw.s37";
  EXPECT_EQ(DefaultFirmwareOutputName(doc), "fw.s37");
  EXPECT_EQ(DefaultModuleOutputName(doc), "module.s37");
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.progressDestroys, 0) << "cancel ends the command before any file is opened";
}

TEST_F(ExtractSourcesTest, FileWithoutPackageIsRefusedBeforeAnyOutputIsAskedFor) {
  Choose(ws.Path("zefra"));
  OnExtractFromOtherExe(doc, app, ui);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Corrupt EXE file");
  EXPECT_EQ(ui.boxes[0].caption, "Zefra");
  EXPECT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(doc.m_bExtractFailed, 1);
  EXPECT_EQ(doc.m_bLoadFailed, 1);
  EXPECT_EQ(app.m_bUpgradeExe, 0);
}

TEST_F(ExtractSourcesTest, DamagedPackagesAreToldAndNotExtracted) {
  const std::string good = PackageWorkspace::Read(Build(kFamilyTessin, "loader.s37", "small.s37"));
  // Reading the good package once yields the SettingsOffset the truncation case below needs.
  CZefraDoc probe;
  {
    ScriptedFrontEnd probeUi(probe, clock);
    Archive ar(ws.Path("pkg.exe"), Archive::Mode::Load);
    ReadOtherExecutable(probe, probeUi, ar);
    ASSERT_EQ(probe.m_bExtractFailed, 0);
    ASSERT_EQ(probe.m_bPackageValid, 1);
  }
  std::string badTag = good;
  // The replacement has the same length as the original, so every later offset stays where it was.
  badTag.replace(badTag.find("ZSP file 7"), 10, "ZSP file 8");
  std::string wrongSum = good;
  // Flips one bit in a byte four from the end, a change the "sum" case expects to be reported.
  wrongSum[wrongSum.size() - 4] ^= 1;
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
    // Only a bad tag also sets m_bLoadFailed; the other damage sets only m_bExtractFailed.
    int loadFailed;
  } cases[] = {
      {"tag", badTag, "Invalid or Corrupt ZSP file", 1},
      {"no trailer", good.substr(0, good.size() - 29), "Corrupt or bad executable file", 0},
      {"sum", wrongSum, "Corrupt or bad executable file", 0},
      {"cut in record", good.substr(0, SettingsOffset(probe) + 20), "Could not read ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZefraDoc d;
    ScriptedFrontEnd u(d, clock);
    Archive ar(ws.Write("bad.exe", c.bytes), Archive::Mode::Load);
    ReadOtherExecutable(d, u, ar);
    EXPECT_EQ(d.m_bExtractFailed, 1);
    EXPECT_EQ(d.m_bLoadFailed, c.loadFailed);
    ASSERT_EQ(u.boxes.size(), 1u);
    EXPECT_EQ(u.boxes[0].text.substr(0, c.message.size()), c.message);
  }
}

// A program file damaged after the start, or replaced by another upgrade executable: what the
// sizes read at the start describe is no longer there, so nothing is copied; the pieces of
// another package under the first one's sizes would be shifted bytes, not the firmware.
TEST_F(ExtractSourcesTest, ProgramFileChangedSinceItsPackageWasReadExtractsNothing) {
  // Built before the loop under its own names, so each case's pkg.exe build leaves it alone.
  const std::string other = Build(kFamilyTessin, "loader.s37", "small.s37", "o.zsp", "other.exe");
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"cut short", [](const std::string& exe) {
         std::filesystem::resize_file(exe, std::filesystem::file_size(exe) / 2);
       }},
      {"replaced by another upgrade executable",
       [&](const std::string& exe) { std::filesystem::rename(other, exe); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for every case because the previous case damaged or replaced it.
    const std::string exe = Build(kFamilyTessin, "loader.s37", "big.s37");
    CZefraDoc d;
    ScriptedFrontEnd u(d, clock);
    AppState upgrade;
    upgrade.m_bUpgradeExe = 1;
    upgrade.m_strProgramFile = exe;
    // Opening in upgrade mode records the sizes that extraction later checks against the file.
    ASSERT_EQ(OpenDocumentFile(d, upgrade, u, exe), DocFileResult::Ok);
    c.change(exe);
    u.fileChoices.push_back({FileDialogResult::Chosen, ws.Path("m.out")});
    u.fileChoices.push_back({FileDialogResult::Chosen, ws.Path("f.out")});

    OnExtractSourceFiles(d, upgrade, u);

    EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("m.out")));
    EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("f.out")));
    EXPECT_EQ(u.BoxTexts(), std::vector<std::string>{"The file " + exe +
                                                     " is no longer the upgrade executable whose "
                                                     "package was read; nothing was extracted."});
    EXPECT_FALSE(u.progressOpen);
    // Any workspace entry whose name starts with a dot counts as leftover scrap from the refused
    // extraction.
    for (const std::string& name : ws.Entries()) EXPECT_NE(name[0], '.') << "scrap left: " << name;
  }
}

TEST_F(ExtractSourcesTest, OutputThatCannotBeCreatedIsAFileOpenError) {
  // A PcCard package with module "NOFILE" asks only for the firmware, so one answer is queued.
  const std::string exe = Build(kFamilyPcCard, "NOFILE", "small.s37");
  app.m_bUpgradeExe = 1;
  app.m_strProgramFile = exe;
  ASSERT_EQ(OpenDocumentFile(doc, app, ui, exe), DocFileResult::Ok);
  // The directory is never created, so opening the output fails.
  Choose(ws.Path("missing-dir/f.out"));
  OnExtractSourceFiles(doc, app, ui);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Could not open file " + ws.Path("missing-dir/f.out"));
  EXPECT_EQ(ui.boxes[0].caption, "File Open Error");
}

TEST_F(ExtractSourcesTest, ProgressWindowThatCannotBeShownEndsTheCommand) {
  const std::string exe = Build(kFamilyTessin, "loader.s37", "small.s37");
  app.m_bUpgradeExe = 1;
  app.m_strProgramFile = exe;
  ASSERT_EQ(OpenDocumentFile(doc, app, ui, exe), DocFileResult::Ok);
  // Makes ProgressCreate return false.
  ui.progressCreateFails = true;
  Choose(ws.Path("m.out"));
  Choose(ws.Path("f.out"));
  OnExtractSourceFiles(doc, app, ui);
  EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{"Could not create progress dialog box"}));
  // Neither output exists, so the progress window is created before any output file is opened.
  EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("m.out")));
  EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("f.out")));
}

TEST_F(ExtractSourcesTest, ExtractingAgainReplacesTheEarlierOutput) {
  const std::string exe = Build(kFamilyVeloma, "NOFILEHERE", "small.s37");
  app.m_bUpgradeExe = 1;
  app.m_strProgramFile = exe;
  ASSERT_EQ(OpenDocumentFile(doc, app, ui, exe), DocFileResult::Ok);
  // Longer than the firmware: an exact match afterwards shows the old file was truncated, not
  // written over in place.
  ws.Write("f.out", std::string(5000, 'x'));
  Choose(ws.Path("f.out"));
  OnExtractSourceFiles(doc, app, ui);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("f.out")), smallFirmware);
}

TEST_F(ExtractSourcesTest, BuilderModeHasNoPackageOfItsOwnToExtract) {
  // A firmware size alone does not count as a package: without upgrade mode the command shows
  // nothing at all.
  doc.m_nFirmwareSize = 10;
  OnExtractSourceFiles(doc, app, ui);
  EXPECT_TRUE(ui.fileDialogs.empty());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ExtractSourcesTest, OtherFileThatCannotBeOpenedNamesItsTitle) {
  // The file does not exist; the message names it by title only, "Gone" without its extension.
  Choose(ws.Path("Gone.Exe"));
  OnExtractFromOtherExe(doc, app, ui);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Could not open EXE file Gone");
  EXPECT_EQ(ui.boxes[0].caption, "File Open Error");
  EXPECT_EQ(app.m_bUpgradeExe, 0);
}

// The firmware under the module's name would replace the module: the second dialog is told
// the name is taken and asked again.
TEST_F(ExtractSourcesTest, TheFirmwareDialogIsToldTheModulesNameIsTaken) {
  const std::string exe = Build(kFamilyTessin, "loader.s37", "small.s37");
  std::filesystem::create_directory(ws.Path("out"));
  Choose(exe);
  Choose(ws.Path("out/img.s37"));
  // The same file by another path is still refused, so names are compared after resolving the
  // path.
  Choose(ws.Path("out/../out/img.s37"));
  Choose(ws.Path("out/fw.s37"));

  OnExtractFromOtherExe(doc, app, ui);

  ASSERT_EQ(ui.fileDialogs.size(), 4u);
  EXPECT_EQ(ui.fileDialogs[3].title, "Save Firmware Source File");
  // The refusal box and the completion box, in that order.
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text,
            "img.s37 is already the name chosen for the loader module.\nChoose another name for "
            "the firmware.");
  EXPECT_EQ(ui.boxes[0].caption, "Save Firmware Source File");
  EXPECT_EQ(ui.boxes[1].text, "File Extraction Completed");
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/img.s37")), module);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/fw.s37")), smallFirmware);
}

}  // namespace
}  // namespace zefra::test
