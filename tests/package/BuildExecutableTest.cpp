/*
 * Tests the command that builds an upgrade executable from a program part, a settings file, an
 * optional loader module and a firmware image. Each test writes inputs into the workspace, opens
 * the settings into the document with Open, then scripts the front end: ChooseOutput queues the
 * file dialog's results and `ui.answers` holds the replies to questions. The build then runs
 * either through OnBuildExecutable, which uses the dialog, or through BuildExecutableTo with a
 * fixed output path. The tests check the written bytes against the layout of pieces and marker
 * blocks, read packages back in upgrade mode, and check which boxes, dialogs and files remain.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/AppState.h"
#include "fakes/FakeClock.h"
#include "fakes/PackageWorkspace.h"
#include "fakes/ScriptedFrontEnd.h"
#include "fakes/WindowProgramStandIn.h"
#include "fakes/ZspBytes.h"
#include "package/BuildExecutable.h"
#include "package/DocumentFile.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra::test {
namespace {

// The program part: a stand-in for the window program that holds the marker texts as a
// program holds its constants (no pads in front) and short runs of 0x02.
std::string ProgramBytes() { return PackageWorkspace::Read(WindowProgramStandIn()); }

// umask can only be read by setting it, so this sets 0, puts the old mask straight back and
// returns it; the permission test uses it to predict which execute bits a newly created file may
// keep.
mode_t Umask() {
  mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// Each test gets a fresh workspace, document and scripted front end. The program, module and
// firmware bytes are made when the fixture is constructed, and SetUp writes them to disk before
// the test body runs.
class BuildExecutableTest : public ::testing::Test {
 protected:
  PackageWorkspace ws;
  FakeClock clock;
  CZefraDoc doc;
  // Members are built in declaration order, so `doc` and `clock` already exist when the front end
  // is bound to them.
  ScriptedFrontEnd ui{doc, clock};
  AppState app;
  std::string program = ProgramBytes();
  std::string module = MakeSRecords(40, 1);
  // The firmware uses CRLF line ends and its last line has no end, so the copy is checked to keep
  // a trailing line that has no terminator.
  std::string firmware = MakeSRecords(700, 2, "\r\n", /*lastLineEnds=*/false);

  // The program part is written as "zefra" with mode 0755; the missing-program test shows this is
  // the name the builder looks for beside the settings.
  void SetUp() override {
    ws.Write("zefra", program, 0755);
    ws.Write("loader.s37", module);
    ws.Write("fw.s37", firmware);
  }

  // Reads the settings as the builder's Open does.
  std::string Open(const std::string& settings) {
    // EXPECT rather than ASSERT is used because the helper returns a value; a failed open is
    // recorded, and the path is still returned so a test can write and open the settings in one
    // expression.
    EXPECT_EQ(OpenDocumentFile(doc, app, ui, settings), DocFileResult::Ok);
    return settings;
  }

  void ChooseOutput(const std::string& path) {
    // Each file dialog the command opens takes the next queued result; with the queue empty, the
    // script cancels the dialog.
    ui.fileChoices.push_back({FileDialogResult::Chosen, path});
  }

  std::string SettingsPiece(const std::string& path) {
    // The settings piece is cut from a built package at the offset the document computes, with the
    // length recorded by the last build, so this helper must follow a build on the same `doc`.
    return PackageWorkspace::Read(path).substr(SettingsOffset(doc), doc.m_nSettingsSize);
  }
};

// A Tessin package carries all four pieces, each followed by a marker block that holds that
// piece's size. A last block holds the total of the four sizes.
TEST_F(BuildExecutableTest, TessinPackageHasEveryPieceAndBlockInOrder) {
  const std::string settings =
      Open(ws.WriteSettings("Update.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  const std::string zsp = PackageWorkspace::Read(settings);
  ChooseOutput(ws.Path("update.exe"));

  OnBuildExecutable(doc, app, ui, settings);

  // The total is narrowed to 32 bits because a block's size field is 32 bits wide, as the
  // over-four-gibibyte test relies on.
  const uint32_t total =
      static_cast<uint32_t>(program.size() + zsp.size() + module.size() + firmware.size());
  const std::string expected =
      program + MarkerBlockBytes("ZEFRA_EXE_END_OF_FILE", program.size()) + zsp +
      MarkerBlockBytes("ZEFRA_ZSP_END_OF_FILE", zsp.size()) + module +
      MarkerBlockBytes("ZEFRA_MODULE_END_OF_FILE", module.size()) + firmware +
      MarkerBlockBytes("ZEFRA_FIRMWARE_END_OF_FILE", firmware.size()) +
      MarkerBlockBytes("ZEFRA_EXE_FILE_GOOD", total);
  const std::string built = PackageWorkspace::Read(ws.Path("update.exe"));
  // The marker blocks add bytes beyond the pieces. The Veloma package below has four blocks and
  // adds 127 bytes, so the Tessin package's extra module block accounts for the remaining 34.
  EXPECT_EQ(built.size(), uint64_t{total} + 127 + 34);
  // The comparison uses == inside EXPECT_TRUE, so a failure prints only the message and not two
  // whole packages.
  EXPECT_TRUE(built == expected) << "the package differs from the layout";

  EXPECT_EQ(doc.m_bPackageValid, 1);
  EXPECT_EQ(doc.m_nExeSize, program.size());
  EXPECT_EQ(doc.m_nSettingsSize, zsp.size());
  EXPECT_EQ(doc.m_nLoadModuleSize, module.size());
  EXPECT_EQ(doc.m_nFirmwareSize, firmware.size());
  EXPECT_EQ(doc.m_nPackageTotal, total);
  EXPECT_EQ(doc.m_strExeOutputPath, ws.Path("update.exe"));
  EXPECT_EQ(doc.m_strSettingsPath, settings);

  // A successful build shows exactly one box, with the Exclamation icon.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Create executable file update.exe");
  EXPECT_EQ(ui.boxes[0].caption, "Build Executable");
  EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);

  struct stat st {};
  ASSERT_EQ(::stat(ws.Path("update.exe").c_str(), &st), 0);
  // The output keeps the execute bits the umask allows: with a umask of 022, 0111 & ~022 gives
  // 0111, and with 077 it gives 0100. The next check holds in both cases.
  EXPECT_EQ(st.st_mode & 0111, 0111 & ~Umask());
  EXPECT_NE(st.st_mode & 0100, 0u) << "the owner must be able to run it";
}

// A Veloma record that names a loader module still gets no module block or module bytes, and the
// module size stays 0.
TEST_F(BuildExecutableTest, OtherFamiliesCarryNoModuleBlockWhateverTheRecordNames) {
  const std::string settings =
      Open(ws.WriteSettings("veloma.zsp", kFamilyVeloma, "loader.s37", "fw.s37"));
  const std::string zsp = PackageWorkspace::Read(settings);

  ASSERT_TRUE(BuildExecutableTo(doc, ui, settings, ws.Path("v.exe")));

  const uint32_t total = static_cast<uint32_t>(program.size() + zsp.size() + firmware.size());
  const std::string expected =
      program + MarkerBlockBytes("ZEFRA_EXE_END_OF_FILE", program.size()) + zsp +
      MarkerBlockBytes("ZEFRA_ZSP_END_OF_FILE", zsp.size()) + firmware +
      MarkerBlockBytes("ZEFRA_FIRMWARE_END_OF_FILE", firmware.size()) +
      MarkerBlockBytes("ZEFRA_EXE_FILE_GOOD", total);
  const std::string built = PackageWorkspace::Read(ws.Path("v.exe"));
  // With the module block left out, the extra is the 127 bytes of four marker blocks.
  EXPECT_EQ(built.size(), uint64_t{total} + 127);
  EXPECT_TRUE(built == expected);
  EXPECT_EQ(doc.m_nLoadModuleSize, 0u);
}

// The upgrade executable reads its own package: the record, the sizes, and the pieces at the
// offsets the downloads use.
TEST_F(BuildExecutableTest, BuiltExecutableReadsBackInUpgradeMode) {
  // Tessin reads its firmware at the offset after a module block, while Pramond uses the offset
  // with no module block, so both paths of FirmwareOffset are covered.
  for (int family : {kFamilyTessin, kFamilyPramond}) {
    SCOPED_TRACE(family);
    const std::string settings =
        Open(ws.WriteSettings("Update.zsp", family, "loader.s37", "fw.s37",
                              [](SettingsRecord& r) { r.m_strBrandName = "Acme"; }));
    ASSERT_TRUE(BuildExecutableTo(doc, ui, settings, ws.Path("Update.exe")));

    // A separate document and front end in upgrade mode read the built file as their own program
    // file, as a running upgrade executable would.
    CZefraDoc reader;
    ScriptedFrontEnd readerUi(reader, clock);
    AppState upgrade;
    upgrade.m_bUpgradeExe = 1;
    upgrade.m_strProgramFile = ws.Path("Update.exe");
    ASSERT_EQ(OpenDocumentFile(reader, upgrade, readerUi, upgrade.m_strProgramFile),
              DocFileResult::Ok);
    // An empty box list shows the package was read without any message.
    EXPECT_TRUE(readerUi.boxes.empty());
    EXPECT_EQ(reader.m_bPackageValid, 1);
    EXPECT_EQ(reader.m_nModemFamily, family);
    EXPECT_EQ(reader.m_strBrandName, "Acme");
    EXPECT_EQ(reader.m_strFirmwareFile, "fw.s37");
    EXPECT_EQ(reader.m_nExeSize, program.size());

    const std::string built = PackageWorkspace::Read(upgrade.m_strProgramFile);
    const bool tessin = family == kFamilyTessin;
    // The offsets come from the sizes the reader found, not from the builder's document, so these
    // checks prove the layout reads back and not only that it was written.
    EXPECT_EQ(built.substr(FirmwareOffset(reader, tessin), reader.m_nFirmwareSize), firmware);
    if (tessin) {
      EXPECT_EQ(built.substr(LoadModuleOffset(reader), reader.m_nLoadModuleSize), module);
    }
    EXPECT_EQ(built.substr(SettingsOffset(reader), reader.m_nSettingsSize),
              PackageWorkspace::Read(settings));
  }
}

// The base name is cut at the first ".zsp", and that match is case-sensitive: "Update.ZSP" is not
// cut, and "a.zsp.zsp" becomes "a". The proposed name is the base name lower-cased, except that a
// base name equal to "zefra" in any case gives "upgrade".
TEST_F(BuildExecutableTest, DefaultNameCutsAtFirstZspAndAvoidsTheReservedName) {
  struct Case {
    const char* title;
    const char* baseName;
    const char* proposed;
  } cases[] = {
      {"zefra.zsp", "zefra", "upgrade"},
      {"ZeFrA.zsp", "ZeFrA", "upgrade"},
      {"Update.zsp", "Update", "update"},
      {"Update.ZSP", "Update.ZSP", "update.zsp"},
      {"a.zsp.zsp", "a", "a"},
      {"Upgrade Exe", "Upgrade Exe", "upgrade exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultExecutableName(doc, c.title), c.proposed) << c.title;
    EXPECT_EQ(doc.m_szExeBaseName, c.baseName) << c.title;
  }
}

// No choice is queued, so the dialog is cancelled after the request has been recorded for
// inspection.
TEST_F(BuildExecutableTest, SaveDialogProposesTheDefaultNameInTheSettingsDirectory) {
  const std::string settings =
      Open(ws.WriteSettings("zefra.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  OnBuildExecutable(doc, app, ui, settings);  // the script cancels

  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  const FileDialogRequest& d = ui.fileDialogs[0];
  EXPECT_TRUE(d.save);
  EXPECT_EQ(d.title, "Build Executable");
  EXPECT_EQ(d.defaultExtension, "exe");
  EXPECT_EQ(d.initialName, "upgrade");
  EXPECT_EQ(d.filter, "Executable (*.exe) | *.exe | All Files (*.*) | *.* ||");
  // The replace question is the command's own, after its refusals (below).
  EXPECT_FALSE(d.confirmOverwrite);
  EXPECT_EQ(d.directory, ws.Dir());
  EXPECT_TRUE(ui.boxes.empty()) << "Cancel ends the command silently";
  // After the cancel, no output file exists.
  EXPECT_EQ(ws.Entries(),
            (std::vector<std::string>{"fw.s37", "loader.s37", "zefra", "zefra.zsp"}));
}

// A dialog that cannot be shown is reported as a program error instead of being treated as a
// cancel.
TEST_F(BuildExecutableTest, NoDialogIsAProgramError) {
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  ui.fileChoices.push_back({FileDialogResult::Unavailable, ""});
  OnBuildExecutable(doc, app, ui, settings);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Could not create file dialog box");
  EXPECT_EQ(ui.boxes[0].caption, "Program Error");
}

// The reserved-name check strips only the last ".exe" and ignores case. That refuses "Zefra.EXE",
// "ZEFRA" and "zefra" with the same message, while "zefra.exe.exe" reduces to "zefra.exe" and is
// built.
TEST_F(BuildExecutableTest, ReservedNameIgnoresCaseAndOnlyTheLastExtension) {
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  for (const char* refused : {"Zefra.EXE", "ZEFRA", "zefra"}) {
    // Boxes pile up across calls, so each pass clears them before it counts.
    ui.boxes.clear();
    ChooseOutput(ws.Path(refused));
    OnBuildExecutable(doc, app, ui, settings);
    ASSERT_EQ(ui.boxes.size(), 1u) << refused;
    EXPECT_EQ(ui.boxes[0].text,
              "Could not create executable file zefra\nZefra.exe is a reserved name!");
    EXPECT_EQ(ui.boxes[0].caption, "File Write Error");
  }
  // The refusal leaves the builder's own program file unwritten and adds no file.
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("zefra")), program) << "the builder program is untouched";
  EXPECT_EQ(ws.Entries(), (std::vector<std::string>{"fw.s37", "loader.s37", "u.zsp", "zefra"}));

  ui.boxes.clear();
  ChooseOutput(ws.Path("zefra.exe.exe"));
  OnBuildExecutable(doc, app, ui, settings);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Create executable file zefra.exe.exe");
  EXPECT_TRUE(PackageWorkspace::Exists(ws.Path("zefra.exe.exe")));
}

// "NOFILE" or an empty name counts as not selected. Tessin needs both the module and the firmware
// and words its message in the plural, while the other families need only the firmware. Each
// refusal comes before any file dialog.
TEST_F(BuildExecutableTest, MissingFileNamesAreAUserError) {
  struct Case {
    int family;
    const char* module;
    const char* firmware;
    const char* message;
  } cases[] = {
      {kFamilyTessin, "NOFILE", "fw.s37", "No firmware files selected"},
      {kFamilyTessin, "loader.s37", "", "No firmware files selected"},
      {kFamilyVeloma, "NOFILEHERE", "NOFILE", "No firmware file selected"},
      {kFamilyCalvent, "NOFILE", "", "No firmware file selected"},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    ui.fileDialogs.clear();
    const std::string settings = Open(ws.WriteSettings("u.zsp", c.family, c.module, c.firmware));
    OnBuildExecutable(doc, app, ui, settings);
    ASSERT_EQ(ui.boxes.size(), 1u) << c.message;
    EXPECT_EQ(ui.boxes[0].text, c.message);
    EXPECT_EQ(ui.boxes[0].caption, "User Error");
    EXPECT_TRUE(ui.fileDialogs.empty());
  }
  // A Veloma record needs no loader module.
  ui.boxes.clear();
  // For Veloma, a module named "NOFILE" does not block the check as long as the firmware is named.
  Open(ws.WriteSettings("u.zsp", kFamilyVeloma, "NOFILE", "fw.s37"));
  EXPECT_TRUE(CheckFirmwareFilesSelected(doc, ui));
  EXPECT_TRUE(ui.boxes.empty());
}

// Without the builder program beside the settings nothing is built; the person learns where
// it was looked for before naming an output, and an earlier file of the output's name survives.
TEST_F(BuildExecutableTest, MissingProgramPartBuildsNothing) {
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  std::filesystem::remove(ws.Path("zefra"));
  ws.Write("u.exe", "an earlier build");
  ChooseOutput(ws.Path("u.exe"));

  OnBuildExecutable(doc, app, ui, settings);

  EXPECT_EQ(ui.BoxTexts(),
            (std::vector<std::string>{"The builder's program part, the Zefra window program, was "
                                      "not found. It was looked for at:\n" +
                                      ws.Path(kBuilderProgramName) + ": No such file or directory"}));
  EXPECT_EQ(ui.boxes[0].caption, "Zefra");
  EXPECT_TRUE(ui.fileDialogs.empty()) << "no name is asked for an executable that cannot be built";
  EXPECT_EQ(doc.m_bPackageValid, 0);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("u.exe")), "an earlier build");
  EXPECT_EQ(ws.Entries(), (std::vector<std::string>{"fw.s37", "loader.s37", "u.exe", "u.zsp"}));
}

// The window program builds with itself as the program part: the running program is looked
// for first, the builder program beside the settings only when the running one is not the
// window program; where neither is, both places are named with what was found there.
TEST_F(BuildExecutableTest, TheRunningProgramIsTheProgramPartFirst) {
  // The running program is the program bytes plus the 7 bytes of "running", while the file beside
  // the settings is a shell script. An exe size of program.size() + 7 therefore shows the running
  // program was taken.
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37"));
  const std::string running = ws.Write("bin/zefra", program + "running", 0755);
  ws.Write("zefra", "#!/bin/sh\n", 0755);
  ChooseOutput(ws.Path("u.exe"));
  OnBuildExecutable(doc, app, ui, settings, running);
  ASSERT_EQ(doc.m_bPackageValid, 1) << ::testing::PrintToString(ui.BoxTexts());
  EXPECT_EQ(doc.m_nExeSize, program.size() + 7);

  // With the running program made unusable and a valid program beside the settings, the exe size
  // matches the plain program, so the fallback was used.
  ui.boxes.clear();
  ws.Write("zefra", program, 0755);
  ws.Write("bin/zefra", "not a program");
  ChooseOutput(ws.Path("u.exe"));
  OnBuildExecutable(doc, app, ui, settings, running);
  ASSERT_EQ(doc.m_bPackageValid, 1) << ::testing::PrintToString(ui.BoxTexts());
  EXPECT_EQ(doc.m_nExeSize, program.size());

  // With both places unusable, one box names both paths with their findings, and no file dialog is
  // opened.
  ui.boxes.clear();
  ui.fileDialogs.clear();
  ws.Write("zefra", "#!/bin/sh\n", 0755);
  OnBuildExecutable(doc, app, ui, settings, running);
  EXPECT_EQ(ui.BoxTexts(),
            (std::vector<std::string>{"The builder's program part, the Zefra window program, was "
                                      "not found. It was looked for at:\n" +
                                      running + ": not a program\n" + ws.Path("zefra") +
                                      ": not a program"}));
  EXPECT_TRUE(ui.fileDialogs.empty());
}

// Only the window program runs the upgrade a package describes: any other program part makes
// a file that starts and does no upgrade. It is refused, naming what it is.
TEST_F(BuildExecutableTest, AProgramPartOtherThanTheWindowProgramIsRefused) {
  // The last argument of BuildExecutableTo is the program part. Another real program and a
  // firmware file are each refused with their own description, followed by the general failure
  // box, and no output is created.
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37"));
  const struct {
    std::string program;
    const char* what;
  } cases[] = {
      {"/bin/ls", "another program"},
      {ws.Path("fw.s37"), "not a program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    ui.boxes.clear();
    EXPECT_FALSE(BuildExecutableTo(doc, ui, settings, ws.Path("u.exe"), c.program));
    EXPECT_EQ(ui.BoxTexts(),
              (std::vector<std::string>{"The program part " + c.program + " is " + c.what +
                                            ", not the Zefra window program.",
                                        "Could not create executable file u.exe"}));
    EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("u.exe")));
  }
}

// The module is copied before the firmware, so its size is already recorded when the missing
// firmware stops the build. The firmware size stays 0.
TEST_F(BuildExecutableTest, MissingFirmwareStopsAtThatPiece) {
  const std::string settings =
      Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "gone.s37"));
  EXPECT_FALSE(BuildExecutableTo(doc, ui, settings, ws.Path("u.exe")));
  EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{"Could not open file gone.s37",
                                                     "Could not create executable file u.exe"}));
  EXPECT_EQ(doc.m_nLoadModuleSize, module.size()) << "the pieces before it were written";
  EXPECT_EQ(doc.m_nFirmwareSize, 0u);
  EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("u.exe")));
  // The listing shows that the failed build leaves neither the output nor any other file in the
  // directory.
  EXPECT_EQ(ws.Entries(), (std::vector<std::string>{"fw.s37", "loader.s37", "u.zsp", "zefra"}))
      << "no scrap file beside the output";
}

// An output that is one of the build's inputs, under any name that leads to it, is refused
// before anything is written; the box names the file chosen and what it is to the build.
TEST_F(BuildExecutableTest, AnOutputThatIsAnInputIsRefused) {
  // The symlink and the "sub/.." path both lead to inputs, so the check compares the files the
  // names reach, not the text of the names. The box names the last part of the name as it was
  // chosen.
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  const std::string zsp = PackageWorkspace::Read(settings);
  ::symlink("fw.s37", ws.Path("link.exe").c_str());
  std::filesystem::create_directory(ws.Path("sub"));
  const struct {
    std::string output;
    std::string name;
    const char* input;
  } cases[] = {
      {ws.Path("u.zsp"), "u.zsp", "settings file"},
      {ws.Path("sub/../loader.s37"), "loader.s37", "loader module"},
      {ws.Path("link.exe"), "link.exe", "firmware"},
      {ws.Path("zefra"), "zefra", "program part"},
  };
  // The listing is taken after the symlink and directory exist, so it must be unchanged by every
  // refused build.
  const std::vector<std::string> before = ws.Entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    ui.boxes.clear();
    ChooseOutput(c.output);
    OnBuildExecutable(doc, app, ui, settings);
    // "zefra" is both the program part and the reserved name, and the reserved-name box comes
    // first, so only that box is checked for it.
    if (std::string(c.input) == "program part") {
      // Its title is the reserved name, which is told first.
      EXPECT_EQ(ui.BoxTexts()[0], "Could not create executable file zefra\nZefra.exe is a reserved name!");
      continue;
    }
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{"Could not create executable file " + c.name +
                                                           "\n" + c.name + " is the " + c.input +
                                                           " of this build; choose another name "
                                                           "for the executable."}));
    EXPECT_EQ(ui.boxes[0].caption, "File Write Error");
    EXPECT_EQ(doc.m_bPackageValid, 0);
  }
  EXPECT_EQ(PackageWorkspace::Read(settings), zsp);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("fw.s37")), firmware);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("loader.s37")), module);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("zefra")), program);
  EXPECT_EQ(ws.Entries(), before);
  // A program part of another name is an input too.
  ui.boxes.clear();
  // A program part passed under another name is protected as an input too.
  ws.Write("builder", program, 0755);
  EXPECT_FALSE(BuildExecutableTo(doc, ui, settings, ws.Path("builder"), ws.Path("builder")));
  EXPECT_EQ(ui.BoxTexts()[0], "Could not create executable file builder\nbuilder is the program "
                              "part of this build; choose another name for the executable.");
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("builder")), program);
}

// An input or the reserved name is refused before anything offers to replace it; an existing
// other file is replaced only on Yes, and No asks for the name again.
TEST_F(BuildExecutableTest, TheReplaceQuestionComesAfterTheRefusals) {
  // Choosing the settings file as the output is refused with no replace question; rfind(..., 0) ==
  // 0 checks only the message's start.
  const std::string settings =
      Open(ws.WriteSettings("velo.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37"));
  ChooseOutput(settings);
  OnBuildExecutable(doc, app, ui, settings);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text.rfind("Could not create executable file velo.zsp\n", 0), 0u);

  ui.boxes.clear();
  // Two choices are queued for the same file and the answers are No then Yes. The first No reopens
  // the dialog, which proposes the name just chosen.
  ws.Write("old.exe", "old");
  ChooseOutput(ws.Path("old.exe"));
  ChooseOutput(ws.Path("old.exe"));
  ui.answers = {MsgAnswer::No, MsgAnswer::Yes};
  OnBuildExecutable(doc, app, ui, settings);
  ASSERT_GE(ui.boxes.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(ui.boxes[i].text, "old.exe already exists.\nDo you want to replace it?");
    EXPECT_EQ(ui.boxes[i].caption, "Build Executable");
    EXPECT_EQ(ui.boxes[i].buttons, MsgButtons::YesNo);
  }
  // Three dialogs in all: one from the refused settings choice above, which was not cleared, plus
  // the two for old.exe.
  ASSERT_EQ(ui.fileDialogs.size(), 3u);
  EXPECT_EQ(ui.fileDialogs[2].initialName, "old.exe");  // asked again after No
  EXPECT_EQ(ui.boxes.back().text, "Create executable file old.exe");
  EXPECT_NE(PackageWorkspace::Read(ws.Path("old.exe")), "old");
}

// The boxes name the file that was written, as it was chosen.
TEST_F(BuildExecutableTest, TheBoxNamesTheFileWritten) {
  // A chosen name with a space and an extension other than exe is kept as typed, both in the box
  // and on disk.
  const std::string settings = Open(ws.WriteSettings("velo.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37"));
  ChooseOutput(ws.Path("Velo Upgrade.bin"));
  OnBuildExecutable(doc, app, ui, settings);
  EXPECT_EQ(ui.BoxTexts(), std::vector<std::string>{"Create executable file Velo Upgrade.bin"});
  EXPECT_TRUE(PackageWorkspace::Exists(ws.Path("Velo Upgrade.bin")));
}

// The settings file changed after it was read (another family, other images): the package is
// built from the record it carries, so the pieces are those its record names.
TEST_F(BuildExecutableTest, ThePiecesFollowTheSettingsAsCopied) {
  // The settings file is rewritten after it was opened. The build copies the file on disk, and the
  // pieces and module block follow the record in that copy, not the opened document.
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  const std::string other = MakeSRecords(30, 9);
  ws.Write("other.s37", other);
  ws.WriteSettings("u.zsp", kFamilyVeloma, "NOFILEHERE", "other.s37");

  ASSERT_TRUE(BuildExecutableTo(doc, ui, settings, ws.Path("u.exe")));

  CZefraDoc reader;
  ScriptedFrontEnd readerUi(reader, clock);
  AppState upgrade;
  upgrade.m_bUpgradeExe = 1;
  ASSERT_EQ(OpenDocumentFile(reader, upgrade, readerUi, ws.Path("u.exe")), DocFileResult::Ok);
  EXPECT_EQ(reader.m_nModemFamily, kFamilyVeloma);
  EXPECT_EQ(reader.m_bLoadModuleBlock, 0) << "no module block for the family the record names";
  const std::string built = PackageWorkspace::Read(ws.Path("u.exe"));
  EXPECT_EQ(built.substr(FirmwareOffset(reader, false), reader.m_nFirmwareSize), other);
}

// When changes are not saved, the package carries the settings as they are on disk and the
// document keeps both its edits and its changed flag. Answering Yes writes the file first, clears
// the flag, and the package carries the saved bytes.
TEST_F(BuildExecutableTest, ChangedSettingsAreSavedOnlyWhenTheEngineerSaysYes) {
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  const std::string onDisk = PackageWorkspace::Read(settings);

  doc.m_strBrandName = "Changed";
  doc.m_bSettingsChanged = 1;
  ui.answers = {MsgAnswer::No};
  ChooseOutput(ws.Path("no.exe"));
  OnBuildExecutable(doc, app, ui, settings);
  // Two boxes: the save question and the success box.
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "Save current settings?");
  EXPECT_EQ(ui.boxes[0].caption, "Settings Changed");
  EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Question);
  EXPECT_EQ(doc.m_bSettingsChanged, 1);
  EXPECT_EQ(SettingsPiece(ws.Path("no.exe")), onDisk);
  EXPECT_EQ(doc.m_strBrandName, "Changed") << "the dialogs' changes stay in the document";

  ui.boxes.clear();
  ui.answers = {MsgAnswer::Yes};
  ChooseOutput(ws.Path("yes.exe"));
  OnBuildExecutable(doc, app, ui, settings);
  EXPECT_EQ(doc.m_bSettingsChanged, 0);
  const std::string saved = PackageWorkspace::Read(settings);
  EXPECT_NE(saved, onDisk);
  EXPECT_NE(saved.find("Changed"), std::string::npos);
  EXPECT_EQ(SettingsPiece(ws.Path("yes.exe")), saved);
}

// An output that cannot be created is reported by the last part of its name under "File Write
// Error".
TEST_F(BuildExecutableTest, OutputThatCannotBeCreatedIsAFileWriteError) {
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  EXPECT_FALSE(BuildExecutableTo(doc, ui, settings, ws.Path("no-such-dir/Out.exe")));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Could not create executable file Out.exe");
  EXPECT_EQ(ui.boxes[0].caption, "File Write Error");
}

// The values are set to 7 and 1 first, so the reset done by a load-mode archive can be seen.
// Passing a load-mode archive only clears the sizes and the valid flag, and shows no box.
TEST_F(BuildExecutableTest, LoadArchiveOnlyResetsTheBookkeeping) {
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  doc.m_nExeSize = doc.m_nFirmwareSize = 7;
  doc.m_bPackageValid = 1;
  Archive ar(settings, Archive::Mode::Load);
  WriteUpgradeExecutable(doc, ui, ar, settings);
  EXPECT_EQ(doc.m_nExeSize, 0u);
  EXPECT_EQ(doc.m_nFirmwareSize, 0u);
  EXPECT_EQ(doc.m_bPackageValid, 0);
  EXPECT_TRUE(ui.boxes.empty());
}

// Build checks its images as it copies them; a bad one leaves no output behind.
TEST_F(BuildExecutableTest, ABadImageIsRefusedAndLeavesNoOutput) {
  const struct {
    const char* file;
    std::string bytes;
    const char* fault;
  } cases[] = {
      {"fw.s37", MakeSRecords(2, 2) + "S1061000010203E4\r\n" + MakeSRecords(1, 3),
       "fw.s37 line 5: checksum mismatch"},
      {"fw.s37", MakeSRecords(1, 2) + "\x02\x02\x02\x02\x02\xFF\x10\x27\r\n",
       "fw.s37 line 4: not an S-record"},
      {"loader.s37", "S1061000010203E3\r\n\r\nS1061000010203E3\r\n", "loader.s37 line 2: empty line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Both images are rewritten as good before one is replaced with a bad copy, so each case
    // starts from known inputs and has exactly one fault.
    ws.Write("fw.s37", firmware);
    ws.Write("loader.s37", module);
    ws.Write(c.file, c.bytes);
    const std::string settings =
        Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
    ui.boxes.clear();
    EXPECT_FALSE(BuildExecutableTo(doc, ui, settings, ws.Path("u.exe")));
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{c.fault,
                                                       "Could not create executable file u.exe"}));
    // The image fault is shown under "Zefra", then the general failure box, and no u.exe is left.
    EXPECT_EQ(ui.boxes[0].caption, "Zefra");
    EXPECT_EQ(doc.m_bPackageValid, 0);
    EXPECT_EQ(ws.Entries(), (std::vector<std::string>{"fw.s37", "loader.s37", "u.zsp", "zefra"}));
  }
  // An empty image is no fault of the check's: what it does is the download's business.
  ws.Write("loader.s37", "");
  ws.Write("fw.s37", firmware);
  ui.boxes.clear();
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyTessin, "loader.s37", "fw.s37"));
  EXPECT_TRUE(BuildExecutableTo(doc, ui, settings, ws.Path("u.exe")));
}

// A program part may hold anything, also bytes the reader takes for a block or a long string.
// A package its reader cannot read back is not called built, and the person learns where.
TEST_F(BuildExecutableTest, APackageThatDoesNotReadBackIsNotKept) {
  // Each case appends bytes after the program so that the reader, looking at the built file,
  // either finds no package start or finds one too early. The expected offsets are given relative
  // to the program's size.
  const std::string pads(5, '\x02');
  const struct {
    std::string programTail;
    std::string problem;
  } cases[] = {
      {pads + "\xFF\x10\x27" + "rest of the program",
       "no package start is found behind the program part " + ws.Path("zefra") + " (offset " +
           std::to_string(program.size() + 27) + ")"},
      {pads + Str("ZEFRA_EXE_END_OF_FILE") + Num(7) + "rest of the program",
       "the package start is found at offset " + std::to_string(program.size()) +
           " instead of offset " + std::to_string(program.size() + 50) +
           ", inside the program part " + ws.Path("zefra")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    const std::string settings =
        Open(ws.WriteSettings("u.zsp", kFamilyVeloma, "loader.s37", "fw.s37"));
    // The program part is rewritten after the settings are opened, and an earlier u.exe exists, so
    // the failed read-back must leave that file's old bytes in place.
    ws.Write("zefra", program + c.programTail, 0755);
    ws.Write("u.exe", "an earlier build");
    ui.boxes.clear();

    EXPECT_FALSE(BuildExecutableTo(doc, ui, settings, ws.Path("u.exe")));

    EXPECT_EQ(ui.BoxTexts(),
              (std::vector<std::string>{"The upgrade executable u.exe does not read back as it "
                                        "was written: " + c.problem + ". It was not kept.",
                                        "Could not create executable file u.exe"}));
    EXPECT_EQ(doc.m_bPackageValid, 0);
    EXPECT_EQ(PackageWorkspace::Read(ws.Path("u.exe")), "an earlier build");
    EXPECT_EQ(ws.Entries(),
              (std::vector<std::string>{"fw.s37", "loader.s37", "u.exe", "u.zsp", "zefra"}));
  }
}

// A source too large for a block's 32-bit size is refused before anything is copied: under a
// file-size limit far below it, the build still ends with the source's fault, not the output's.
TEST_F(BuildExecutableTest, ASourceOverFourGibibytesIsRefusedBeforeItIsCopied) {
  // The program part is made sparse at 2^32 + 1 bytes, just past what a 32-bit size can hold, so
  // no disk space is used.
  const std::string settings = Open(ws.WriteSettings("u.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37"));
  {
    std::FILE* f = std::fopen(ws.Path("zefra").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(f), (off_t{1} << 32) + 1), 0);  // sparse
    std::fclose(f);
  }
  const std::string report = ws.Path("boxes.txt");
  // The build runs in a child process so the file-size limit does not reach the test process. The
  // child's boxes are lost to the parent, so they are written to a report file.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit is 8 MiB (8 << 20 bytes). SIGXFSZ is ignored so that a write past the limit fails
    // with an error instead of ending the child.
    struct rlimit limit {8u << 20, 8u << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
    const bool built = BuildExecutableTo(doc, ui, settings, ws.Path("u.exe"));
    std::FILE* out = std::fopen(report.c_str(), "w");
    for (const auto& box : ui.boxes) std::fprintf(out, "%s\n", box.text.c_str());
    std::fclose(out);
    ::_exit(built ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The report names the source's fault, "File too large", before the general failure, which shows
  // the size was refused before the copy reached the limit.
  EXPECT_EQ(PackageWorkspace::Read(report),
            "Could not read " + ws.Path("zefra") +
                ": File too large.\nCould not create executable file u.exe\n");
  ::unlink(ws.Path("zefra").c_str());
}

}  // namespace
}  // namespace zefra::test
