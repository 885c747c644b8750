/*
 * Tests the main window's commands, both when started as the builder and when started as an
 * upgrade executable. Covered are the enabling rules, New, Open, Save, closing, and whole upgrades
 * against a simulated modem. Each test gets a fresh directory holding a settings file, an upgrade
 * package built from the same settings, and a firmware image. Start runs InitInstance with either
 * the builder path or the package path. Scripted message boxes, file dialogs and ModalScript steps
 * answer every modal question and record its text, in the order the questions open.
 * SimulatedUpgrade starts a modem simulator and publishes its ports through ZEFRA_PORTS before
 * Start, so detection finds it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <set>

#include "DialogDriver.h"
#include "ModalScript.h"
#include "ModemSimulator.h"
#include "SRecord.h"
#include "ScriptedMessageBoxes.h"
#include "run/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ZefraApp.h"
#include "fakes/WindowProgramStandIn.h"
#include "fakes/ZspBytes.h"
#include "log/ZefraView.h"
#include "package/RecordDefaults.h"
#include "ui/GuiFrontEnd.h"
#include "ui/UpgradeProgressWnd.h"

namespace zefra::gui::test {
namespace {

using zefra::test::PackageBytes;
using zefra::test::PackagePieces;
using zefra::test::ZspBytes;
using zefra::test::ZspValues;

// Every command with an enabling rule of its own.
const int kRuledCommands[] = {
    ID_APP_ABOUT,        ID_FILE_PRINT_SETUP,     ID_FILE_NEW,         ID_FILE_OPEN,
    ID_EXTRACT_FROM_OTHER_EXE, ID_FILE_SAVE_AS,   ID_BUILD_EXECUTABLE, ID_FILE_SAVE,
    ID_EXTRACT_SOURCE_FILES,   ID_CONFIGURE_AUTO, ID_CONFIGURE_MANUAL, ID_SELECT_UPGRADE_FILES,
    ID_DETECT_MODEMS,    ID_FILE_PRINT,           ID_FILE_PRINT_PREVIEW, ID_SAVE_UPGRADE_RESULTS,
    ID_EDIT_COPY,        ID_INITIATE_UPGRADE,     ID_FILE_TYPE};

// S-records of `lines` data lines, 16 bytes each.
std::string Image(int lines) { return sim::MakeSRecordImage(16u * static_cast<size_t>(lines), 16); }

// Reads the whole file in binary mode, with no newline translation, so it can be compared byte for
// byte with what a test wrote or expects.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Joins the first m_nLineCount entries of the document's log, each followed by a newline; the
// upgrade tests print this when the outcome box differs from the expected one, to show what
// happened.
std::string LogText(const CZefraDoc& doc) {
  std::string text;
  for (int i = 0; i < doc.m_nLineCount; ++i) text += doc.m_astrLog[i] + "\n";
  return text;
}

// Fixture shared by every command test; the constructor builds the files a start needs, and the
// destructor tears the window down before the members, and with them the temporary directory, are
// destroyed.
class CommandsTest : public ::testing::Test {
 protected:
  // The settings record uses the Veloma family, baud rate index 14 and parity index 4; the
  // firmware file is fw.s37 and the load module is NOFILEHERE, and all other fields are left empty
  // or 0.
  CommandsTest() {
    ZspValues v;
    v.number = {{"m_nModemFamily", kFamilyVeloma}, {"m_nBaudRateIndex", 14},
                {"m_nParityIndex", 4}};
    v.text = {{"m_strBrandName", "Korvo"},
              {"m_strProductName", "Veloma"},
              {"m_strFirmwareFile", "fw.s37"},
              {"m_strLoadModuleFile", "NOFILEHERE"},
              {"m_strUserAtCommand", ""}};
    // The same record is written twice: as veloma.zsp for the builder, and as the settings piece
    // of the upgrade package. Either way of starting therefore begins from identical settings.
    settingsPath = dir.Write("veloma.zsp", ZspBytes(7, v));
    PackagePieces pieces;
    pieces.settings = ZspBytes(7, v);
    upgradePath = dir.Write("upgrade", PackageBytes(pieces));
    // Image(4) gives four data lines of 16 bytes, 64 data bytes in all, under the name the
    // settings point to.
    dir.Write("fw.s37", Image(4));
    // No ports unless a test brings a simulated modem.
    setenv("ZEFRA_PORTS", "", 1);
  }
  // Destroying the main frame here, in the destructor body, runs before the members are destroyed;
  // the window is therefore gone before TempDir deletes its files and restores the current
  // directory.
  ~CommandsTest() override {
    app().DestroyMainFrame();
    unsetenv("ZEFRA_PORTS");
  }

  static CZefraApp& app() { return *CZefraApp::Instance(); }
  CMainFrame& Start(bool builder, std::vector<std::string> args) {
    app().InitInstance({builder ? dir.File("zefra") : upgradePath, std::move(args), dir.path()});
    EXPECT_NE(app().MainFrame(), nullptr);
    return *app().MainFrame();
  }
  // The commands the rules enable, without the detection the Upgrade state would run.
  std::set<int> Enabled(CMainFrame& frame) {
    // Enabled checks each id in kRuledCommands through UpdateCommand and collects those that come
    // back true.
    frame.GetActiveDocument().m_bDetectRequested = 0;
    std::set<int> on;
    for (int id : kRuledCommands)
      if (frame.UpdateCommand(id)) on.insert(id);
    return on;
  }
  // Texts of every box shown since the list was last cleared, in the order they appeared; tests
  // clear boxes.boxes to begin a new count.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
    return texts;
  }
  // Runs the program's event loop until the window has closed (or a generous guard passed,
  // which fails the test rather than hanging it).
  bool RunUntilClosed(CMainFrame& frame) {
    // Polls the window's visibility every 10 ms inside a local event loop, so the program's own
    // timers and events keep running. The 120000 ms single shot ends the loop after two minutes,
    // and the false result then fails the calling ASSERT_TRUE.
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (!frame.isVisible()) loop.quit();
    });
    check.start();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return !frame.isVisible();
  }

  // Declared first, so it is destroyed last, after the scripted boxes and dialogs.
  zefra::test::TempDir dir;
  std::string settingsPath, upgradePath;
  ScriptedMessageBoxes boxes;
  ScriptedFileDialogs files;
};

// For each way of starting, compares the enabled set; then checks that changed settings enable
// Save, and a log line enables Copy, only where expected. Finally, with an upgrade in progress and
// a run posted, only the file-type pane may remain on.
TEST_F(CommandsTest, EnablingFollowsTheRulesForEachWayOfStarting) {
  const std::set<int> builderFull = {
      ID_APP_ABOUT,      ID_FILE_PRINT_SETUP, ID_FILE_NEW,         ID_FILE_OPEN,
      ID_EXTRACT_FROM_OTHER_EXE, ID_FILE_SAVE_AS, ID_BUILD_EXECUTABLE, ID_CONFIGURE_AUTO,
      ID_CONFIGURE_MANUAL, ID_SELECT_UPGRADE_FILES, ID_DETECT_MODEMS, ID_INITIATE_UPGRADE,
      ID_FILE_TYPE};
  // Each case gives a label for failure messages, which program is started, its arguments, and the
  // exact set of commands expected on.
  struct Case {
    const char* name;
    bool builder;
    std::vector<std::string> args;
    std::set<int> enabled;
  } cases[] = {
      {"builder, no arguments", true, {}, {ID_APP_ABOUT}},
      {"builder, manual only",
       true,
       {"/m"},
       {ID_APP_ABOUT, ID_FILE_PRINT_SETUP, ID_FILE_NEW, ID_FILE_OPEN, ID_EXTRACT_FROM_OTHER_EXE}},
      {"builder, file and manual", true, {"veloma.zsp", "/m"}, builderFull},
      {"builder, file, automatic", true, {"veloma.zsp"}, {ID_APP_ABOUT, ID_FILE_TYPE}},
      {"upgrade, automatic", false, {}, {ID_APP_ABOUT, ID_FILE_TYPE}},
      {"upgrade, manual",
       false,
       {"/m"},
       {ID_APP_ABOUT, ID_FILE_PRINT_SETUP, ID_EXTRACT_SOURCE_FILES, ID_CONFIGURE_AUTO,
        ID_CONFIGURE_MANUAL, ID_SELECT_UPGRADE_FILES, ID_DETECT_MODEMS, ID_INITIATE_UPGRADE,
        ID_FILE_TYPE}},
  };
  // Each case starts the program anew, with its own arguments, before its flags are changed.
  for (const Case& c : cases) {
    CMainFrame& frame = Start(c.builder, c.args);
    EXPECT_EQ(Enabled(frame), c.enabled) << c.name;
    // Changed settings enable Save only for the full builder; a log enables the output.
    CZefraDoc& doc = frame.GetActiveDocument();
    doc.m_bSettingsChanged = 1;
    doc.m_nLineCount = 1;
    const std::set<int> more = Enabled(frame);
    // Save is expected only for the case whose set equals builderFull. Copy is expected exactly
    // where Detect is: "upgrade, manual" expects count 1, and "builder, manual only" expects 0.
    EXPECT_EQ(more.count(ID_FILE_SAVE), c.enabled == builderFull ? 1u : 0u) << c.name;
    EXPECT_EQ(more.count(ID_EDIT_COPY), c.enabled.count(ID_DETECT_MODEMS)) << c.name;
    // A running upgrade leaves nothing but the file-type pane.
    doc.m_bUpgradeInProgress = 1;
    // Both the document's upgrade flag and the view's posted-run flag are set, to model a run that
    // has actually begun.
    frame.GetActiveView()->m_bRunPosted = 1;
    const std::set<int> running = Enabled(frame);
    EXPECT_EQ(running, c.enabled.count(ID_FILE_TYPE) ? std::set<int>{ID_FILE_TYPE}
                                                      : std::set<int>{})
        << c.name;
    // Clears the upgrade flag again before the next case starts.
    doc.m_bUpgradeInProgress = 0;
  }
}

// For each family, New is answered with a path; the family dialog picks that family's radio button
// and presses "1", and the next dialog picks fw.s37 from the firmware list. The document must then
// hold that family's defaults, carry the file's name as its title, and be saved, not changed.
TEST_F(CommandsTest, NewGivesEachFamilyItsDefaultsAndWritesTheFile) {
  const std::pair<const char*, int> families[] = {{"1005", kFamilyVeloma}, {"1009", kFamilyPcCard},
                                                  {"1007", kFamilyCalvent}, {"1010", kFamilyPramond}};
  // Each family gets a file of its own named after the family value, so no run sees an earlier
  // run's file.
  for (auto [button, family] : families) {
    CMainFrame& frame = Start(true, {"/m"});
    const std::string path = dir.File("new" + std::to_string(family) + ".zsp");
    files.answers = {path};
    ModalScript script;
    // The button id is copied into the lambda, because the step runs later, from inside OnCommand,
    // after the loop variable has moved on.
    script.Add([button = button](QWidget& d) {
      Control<QRadioButton>(d, button)->click();
      Click(d, "1");
    });
    script.Add([](QWidget& d) {  // the firmware list offers the directory's files
      auto* list = Control<QComboBox>(d, "1010");
      list->setCurrentIndex(list->findText(QStringLiteral("fw.s37")));
      Click(d, "1");
    });
    frame.OnCommand(ID_FILE_NEW);

    CZefraDoc& doc = frame.GetActiveDocument();
    // A count of 0 left means every scripted dialog did appear and was answered.
    EXPECT_EQ(script.Left(), 0u) << family;
    EXPECT_EQ(files.requests.back().title, "Create New Zefra zsp");
    EXPECT_EQ(doc.m_nModemFamily, family);
    EXPECT_EQ(doc.m_strProductName, FamilyProductName(family));
    EXPECT_EQ(doc.m_strBrandName, "Korvo");
    EXPECT_EQ(doc.m_strLoadModuleFile, "NOFILEHERE");
    EXPECT_EQ(doc.m_strFirmwareFile, "fw.s37");
    EXPECT_EQ(doc.m_bSettingsLoaded, 1);
    EXPECT_EQ(doc.m_bSettingsChanged, 0);
    EXPECT_EQ(frame.DocumentTitle().toStdString(), "new" + std::to_string(family) + ".zsp");
    // A non-empty file shows that New wrote the settings, not just filled the document.
    EXPECT_GT(std::filesystem::file_size(path), 0u);
  }
}

// For the Tessin family, picking fw.s37 as both loader and firmware is refused with a box, and the
// file choice is shown again; the second pick, loader.s37 with fw.s37, is accepted.
TEST_F(CommandsTest, NewForTessinRepeatsTheFileChoiceWhileLoaderAndFirmwareAreTheSame) {
  dir.Write("loader.s37", Image(1));
  CMainFrame& frame = Start(true, {"/m"});
  files.answers = {dir.File("tessin.zsp")};
  ModalScript script;
  script.Add([](QWidget& d) {
    Control<QRadioButton>(d, "1004")->click();
    Click(d, "1");
  });
  QStringList shownAgain;
  // Each step built here first records both combo boxes' current texts, then sets its own picks.
  // The two file-choice dialogs thus add four entries to shownAgain: two empty ones first, then
  // the refused pair.
  auto choose = [&shownAgain](const char* loader, const char* firmware) {
    return [=, &shownAgain](QWidget& d) {
      shownAgain << Control<QComboBox>(d, "1009")->currentText()
                 << Control<QComboBox>(d, "1010")->currentText();
      Control<QComboBox>(d, "1009")->setCurrentText(QString::fromLatin1(loader));
      Control<QComboBox>(d, "1010")->setCurrentText(QString::fromLatin1(firmware));
      Click(d, "1");
    };
  };
  script.Add(choose("fw.s37", "fw.s37"));
  script.Add(choose("loader.s37", "fw.s37"));
  frame.OnCommand(ID_FILE_NEW);

  CZefraDoc& doc = frame.GetActiveDocument();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Loader module and firmware file can't be the same!"});
  // Three dialogs in all: the family choice, the refused file choice, and its repeat.
  EXPECT_EQ(script.captions.size(), 3u);
  // New opens with no file picked; after the refusal the person's picks are shown again.
  EXPECT_EQ(shownAgain, (QStringList{QString(), QString(), QStringLiteral("fw.s37"),
                                     QStringLiteral("fw.s37")}));
  EXPECT_EQ(doc.m_nModemFamily, kFamilyTessin);
  EXPECT_EQ(doc.m_strLoadModuleFile, "loader.s37");
  EXPECT_EQ(doc.m_strFirmwareFile, "fw.s37");
}

// New, given the existing settings path, with its family dialog cancelled through button "2". The
// file must keep every byte, and no settings may count as loaded.
TEST_F(CommandsTest, CancelledFamilyLeavesAnExistingFileWhole) {
  CMainFrame& frame = Start(true, {"/m"});
  const std::string before = zefra::test::TempDir::Read(settingsPath);
  files.answers = {settingsPath};
  ModalScript script;
  script.Add([](QWidget& d) { Click(d, "2"); });
  frame.OnCommand(ID_FILE_NEW);
  EXPECT_EQ(zefra::test::TempDir::Read(settingsPath), before);
  EXPECT_EQ(frame.GetActiveDocument().m_bSettingsLoaded, 0);
}

// A file that is no settings record brings up at least one box, and the document keeps the path it
// had before.
TEST_F(CommandsTest, OpeningAnInvalidFileKeepsTheDocumentsPath) {
  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  const QString path = frame.PathName();
  files.answers = {dir.Write("bad.zsp", "not a settings file at all")};
  frame.OnCommand(ID_FILE_OPEN);
  EXPECT_EQ(files.requests.back().title, "Open Zefra zsp File");
  EXPECT_FALSE(boxes.boxes.empty());
  EXPECT_EQ(frame.PathName(), path);
}

// Save is enabled only while settings are changed; once saving clears the flag, it disables
// itself. The new product name is searched for in the raw bytes, which works because Str writes
// the text unencoded behind its length.
TEST_F(CommandsTest, SaveClearsTheChangedFlagAndDisablesItself) {
  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  CZefraDoc& doc = frame.GetActiveDocument();
  doc.m_strProductName = "Veloma 2";
  doc.m_bSettingsChanged = 1;
  ASSERT_TRUE(frame.UpdateCommand(ID_FILE_SAVE));
  frame.OnCommand(ID_FILE_SAVE);
  EXPECT_EQ(doc.m_bSettingsChanged, 0);
  EXPECT_EQ(doc.m_bSaveFailed, 0);
  EXPECT_FALSE(frame.UpdateCommand(ID_FILE_SAVE));
  EXPECT_NE(zefra::test::TempDir::Read(settingsPath).find("Veloma 2"), std::string::npos);
}

// With no files selected, Initiate first opens Select Upgrade Files; cancelling that dialog
// requests an abort, starts no upgrade, and leaves Initiate disabled.
TEST_F(CommandsTest, CancellingTheFileChoiceOfInitiateLeavesUpgradeDisabled) {
  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  CZefraDoc& doc = frame.GetActiveDocument();
  doc.m_bFilesSelected = 0;
  doc.m_bDetectRequested = 0;
  ModalScript script;
  script.Add([](QWidget& d) { Click(d, "2"); });
  frame.OnCommand(ID_INITIATE_UPGRADE);
  EXPECT_EQ(script.captions, std::vector<QString>{QStringLiteral("Select Upgrade Files")});
  EXPECT_EQ(doc.m_bAbortRequested, 1);
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
  EXPECT_FALSE(frame.UpdateCommand(ID_INITIATE_UPGRADE));
}

// The first close is answered No and the window stays; the second close has no scripted answer
// left, and the window goes.
TEST_F(CommandsTest, CloseWithoutRunAsksToExitUnlessAutomatic) {
  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  boxes.answers = {MsgAnswer::No};
  frame.close();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Exit Zefra?"});
  frame.close();
  EXPECT_FALSE(frame.isVisible());

  // An upgrade executable in automatic operation closes without a question.
  boxes.boxes.clear();
  // An upgrade executable started without arguments runs automatically, and closing it must show
  // no box at all.
  CMainFrame& upgrade = Start(false, {});
  upgrade.close();
  EXPECT_FALSE(upgrade.isVisible());
  EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}

// Yes to saving writes the change and clears the flag, and No to the exit question keeps the
// window. The second round saves into a directory that does not exist, so the save fails: Ok
// acknowledges the error, the exit question changes wording, and No again keeps the window.
TEST_F(CommandsTest, CloseOffersToSaveChangedSettingsAndTellsWhenTheSaveFailed) {
  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  CZefraDoc& doc = frame.GetActiveDocument();
  doc.m_strBrandName = "Changed";
  doc.m_bSettingsChanged = 1;
  boxes.answers = {MsgAnswer::Yes, MsgAnswer::No};
  frame.close();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Save current Zefra settings?", "Exit Zefra?"}));
  EXPECT_NE(ReadFile(settingsPath).find("Changed"), std::string::npos);
  EXPECT_EQ(doc.m_bSettingsChanged, 0);

  // The directory gone is never created, so writing into it cannot succeed.
  const std::string unwritable = dir.File("gone/veloma.zsp");
  frame.SetPathName(QString::fromStdString(unwritable), false);
  doc.m_bSettingsChanged = 1;
  boxes.boxes.clear();
  boxes.answers = {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::No};
  frame.close();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Save current Zefra settings?",
                                                  "Could not save rsp file " + unwritable,
                                                  "Zefra Settings not saved, Exit Zefra?"}));
  EXPECT_TRUE(frame.isVisible());
}

// The upgrade executable against a simulated Veloma modem: detection, the automatic start,
// the run, the outcome box and the window closing by itself.
class SimulatedUpgrade : public CommandsTest {
 protected:
  // Writes a firmware image of the given number of 16-byte lines, starts one simulated Veloma
  // modem, and publishes its ports for the next Start.
  void StartModem(int imageLines) {
    dir.Write("fw.s37", Image(imageLines));
    sim::ModemOptions modem;
    modem.family = "veloma";
    std::string error;
    ASSERT_TRUE(simulator.Start({modem}, &error)) << error;
    setenv("ZEFRA_PORTS", simulator.PortsList().c_str(), 1);
  }
  sim::ModemSimulator simulator;
};

// Settings without /m start the builder in automatic operation: it detects the modem, the one
// scripted step confirms the choice, and the upgrade runs. The window must close with an
// information box and no exit question.
TEST_F(SimulatedUpgrade, AutomaticStartUpgradesTheModemAndCloses) {
  StartModem(4);
  ModalScript script;
  script.Add([](QWidget& d) { Click(d, "1"); });  // the modem choice
  CMainFrame& frame = Start(true, {settingsPath});
  ASSERT_TRUE(RunUntilClosed(frame));
  const auto texts = BoxTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Firmware upgrade successful") << LogText(frame.GetActiveDocument());
  EXPECT_EQ(boxes.boxes.back().icon, MsgIcon::Information);  // the outcome shows what happened
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Exit Zefra?"), 0);
  EXPECT_EQ(frame.GetActiveDocument().m_bUpgradePassed, 1);
}

// The engineer builds the upgrade executable in the window; started as the end user would,
// it upgrades the modem from its own package, tells the outcome and closes.
TEST_F(SimulatedUpgrade, ExecutableBuiltInTheWindowUpgradesTheModemByItselfAndCloses) {
  // 40 lines, that is 640 data bytes, which must come back unchanged through the built package and
  // the simulated modem.
  const std::string firmware = Image(40);
  dir.Write("fw.s37", firmware);
  // The program part: this test program is no window program, so the builder beside the
  // settings is taken.
  dir.Write("zefra", ReadFile(zefra::test::WindowProgramStandIn()));
  sim::ModemOptions modem;
  modem.family = "veloma";
  // The simulator writes the image it receives to this file, for comparison at the end.
  modem.settings["image"] = dir.File("received.s37");
  std::string error;
  ASSERT_TRUE(simulator.Start({modem}, &error)) << error;
  setenv("ZEFRA_PORTS", simulator.PortsList().c_str(), 1);

  CMainFrame& builder = Start(true, {settingsPath, "/m"});
  files.answers = {dir.File("field.exe")};
  builder.OnCommand(ID_BUILD_EXECUTABLE);
  // A valid package is required before the built executable is started; otherwise the boxes shown
  // are printed.
  ASSERT_EQ(builder.GetActiveDocument().m_bPackageValid, 1) << ::testing::PrintToString(BoxTexts());
  app().DestroyMainFrame();
  std::remove(dir.File("fw.s37").c_str());  // the firmware can only come from the package
  boxes.boxes.clear();

  ModalScript script;
  script.Add([](QWidget& d) { Click(d, "1"); });  // the modem choice
  // The built field.exe, started with no arguments, must recognise itself as an upgrade executable
  // and run automatically.
  app().InitInstance({dir.File("field.exe"), {}, dir.path()});
  ASSERT_NE(app().MainFrame(), nullptr);
  CMainFrame& frame = *app().MainFrame();
  EXPECT_EQ(frame.App().m_bUpgradeExe, 1);
  ASSERT_TRUE(RunUntilClosed(frame));
  const auto texts = BoxTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Firmware upgrade successful") << LogText(frame.GetActiveDocument());
  EXPECT_EQ(boxes.boxes.back().icon, MsgIcon::Information);  // the outcome shows what happened
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Exit Zefra?"), 0);
  simulator.Stop();
  // The received image must equal the firmware that was packed, although fw.s37 was removed before
  // the run.
  EXPECT_EQ(ReadFile(dir.File("received.s37")), firmware);
}

// The abort asked for during the transfer: the question (Enter keeps the upgrade going), then
// "Program Aborted" without a modem failure report, and the window closes without asking to
// exit. Closing the main window and Escape in the progress window ask alike.
TEST_F(SimulatedUpgrade, AnAbortDuringTheTransferAbortsAndClosesWithoutTheExitQuestion) {
  // The two ways of asking to abort while the progress window is up.
  struct Way {
    const char* name;
    std::function<void(CMainFrame&)> ask;
  } ways[] = {
      {"main window closed", [](CMainFrame& f) { f.close(); }},
      {"Escape in the progress window",
       [](CMainFrame& f) { QTest::keyClick(f.UI().ProgressWindow(), Qt::Key_Escape); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    boxes.boxes.clear();
    // 3000 lines, 48000 data bytes, keeps the transfer going long enough for the request to land
    // during it.
    StartModem(3000);
    ModalScript script;
    script.Add([](QWidget& d) { Click(d, "1"); });
    CMainFrame& frame = Start(true, {settingsPath});
    QTimer closer;
    closer.setInterval(5);
    // Checks every 5 ms and makes its request once, as soon as the progress window exists.
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (frame.UI().ProgressWindow()) {
        closer.stop();
        way.ask(frame);
      }
    });
    closer.start();
    ASSERT_TRUE(RunUntilClosed(frame));
    const auto texts = BoxTexts();
    const auto question =
        std::find(texts.begin(), texts.end(), "Abort firmware upgrade, and exit?");
    ASSERT_NE(question, texts.end());
    // The abort question must default to No, so Enter keeps the upgrade going.
    EXPECT_TRUE(boxes.boxes[static_cast<size_t>(question - texts.begin())].defaultNo);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Program Aborted");
    EXPECT_EQ(boxes.boxes.back().icon, MsgIcon::Exclamation);
    // No box may begin with "Failed firmware upgrade"; an abort is reported only as "Program
    // Aborted".
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) {
                              return t.rfind("Failed firmware upgrade", 0) == 0;
                            }),
              0)
        << ::testing::PrintToString(texts);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Exit Zefra?"), 0);
    // Tears down the window and the simulator, so the next way starts with a fresh modem.
    app().DestroyMainFrame();
    simulator.Stop();
  }
}

// The abort question never stops the image: on a paced line, a close request to the main
// window (held disabled by the progress window) opens the question, which stays open longer
// than the modem's idle time-out while the lines go on. No then ends in success with the
// whole image received; Yes aborts at the next line.
TEST_F(SimulatedUpgrade, TheAbortQuestionLeftOpenKeepsTheImageFlowing) {
  // 400 lines, 6400 data bytes, sent on a paced line so the transfer outlasts the open question.
  const std::string firmware = Image(400);
  for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
    SCOPED_TRACE(answer == MsgAnswer::No ? "No" : "Yes");
    boxes.boxes.clear();
    // Questions stay open until the test clicks a button itself, rather than being answered at
    // once.
    boxes.leaveQuestionsOpen = true;
    dir.Write("fw.s37", firmware);
    // Removes any earlier received image, so the No case compares only this run's data.
    std::remove(dir.File("received.s37").c_str());
    sim::ModemOptions modem;
    modem.family = "veloma";
    modem.paced = true;
    // An idle time-out of 2000 ms; the question is left open for 4000 ms, that is two time-outs.
    modem.settings["idle-ms"] = "2000";
    modem.settings["image"] = dir.File("received.s37");
    std::string error;
    ASSERT_TRUE(simulator.Start({modem}, &error)) << error;
    setenv("ZEFRA_PORTS", simulator.PortsList().c_str(), 1);
    ModalScript script;
    script.Add([](QWidget& d) { Click(d, "1"); });
    CMainFrame& frame = Start(true, {settingsPath});

    bool frameEnabledAtClose = true;
    int positionAtQuestion = -1, positionAtAnswer = -1;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      CUpgradeProgressWnd* progress = frame.UI().ProgressWindow();
      // Waits until the progress bar has reached 20, so the transfer is under way when the close
      // request comes.
      if (!progress || progress->Bar()->value() < 20) return;
      closer.stop();
      frameEnabledAtClose = frame.isEnabled();
      frame.close();
      // The close request opens the abort question without blocking this timer slot; the open
      // question is fetched from the front end.
      auto* question = qobject_cast<QMessageBox*>(frame.UI().OpenQuestion());
      ASSERT_NE(question, nullptr);
      positionAtQuestion = progress->Bar()->value();
      // Left open for two idle time-outs of the modem.
      QTimer::singleShot(4000, question, [&, question, answer] {
        if (CUpgradeProgressWnd* p = frame.UI().ProgressWindow())
          positionAtAnswer = p->Bar()->value();
        EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::No));
        question->button(answer == MsgAnswer::Yes ? QMessageBox::Yes : QMessageBox::No)->click();
      });
    });
    closer.start();
    ASSERT_TRUE(RunUntilClosed(frame)) << ::testing::PrintToString(BoxTexts());

    EXPECT_FALSE(frameEnabledAtClose);
    // A larger bar value at the answer than at the question shows that lines kept going out while
    // the question was open.
    EXPECT_GT(positionAtAnswer, positionAtQuestion) << "no line went out while it was open";
    const auto texts = BoxTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Abort firmware upgrade, and exit?"), 1);
    simulator.Stop();
    // No must end in success with the whole image received; Yes must end in "Program Aborted".
    if (answer == MsgAnswer::No) {
      EXPECT_EQ(texts.back(), "Firmware upgrade successful")
          << LogText(frame.GetActiveDocument());
      EXPECT_EQ(ReadFile(dir.File("received.s37")), firmware);
    } else {
      EXPECT_EQ(texts.back(), "Program Aborted");
    }
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) {
                              return t.rfind("Failed firmware upgrade", 0) == 0;
                            }),
              0)
        << ::testing::PrintToString(texts);
    app().DestroyMainFrame();
  }
}

}  // namespace
}  // namespace zefra::gui::test
