// The upgrade run on fakes: its early ends, the confirmation, the modem choice, the download
// of each family, the rack with its parked ports, the outcome and the release of port and
// line, and the abort request in the middle of a download.
#include <gtest/gtest.h>

#include "RunHarness.h"

namespace zefra::test {
namespace {

// The box expected when no modem is present. It appears both when the run ends before the
// confirmation and when a rack run finds no identified modem after the rack question.
const char* const kNoModems = "No modems found on system, Check power and cables";
// The confirmation asked before any download. Its wording carries the product name, so the Calvent
// rack tests spell their own version out in full.
const char* const kBegin = "Begin Veloma upgrade?\nWARNING: Do not interrupt upgrade process!";
// The log line of an aborted run. The no-modems end logs a different text with "Korvo" in it, so
// the two cannot stand in for each other.
const char* const kAborted = "ABORTED: Firmware upgrade aborted...";
// The outcome of a successful rack run and of a single rack modem run. It is both the last box and
// m_strOutcome.
const char* const kRackReset =
    "Firmware upgrade successful\nPlease reset rack by turning power OFF and back ON!";

using Strings = std::vector<std::string>;

// Each test gets a fresh harness with an upgrade already initiated, modems detected and settings
// loaded, so OnRunUpgrade runs without further set-up. Tests that loop over cases build their own
// RunHarness for each case, so that flags left by one case never reach the next.
struct UpgradeRunTest : RunHarness, ::testing::Test {};

TEST_F(UpgradeRunTest, AnUpgradeExecutableWithoutAValidPackageDoesNothing) {
  app.m_bUpgradeExe = 1;
  doc.m_bPackageValid = 0;
  // With m_bUpgradeExe set and no valid package, the run returns before any box, log line or
  // routine. m_bUpgradeInProgress stays 1 because nothing ended the initiation.
  run.OnRunUpgrade();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(ui.logLines.empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(doc.m_bUpgradeInProgress, 1);  // the initiation stays
}

TEST_F(UpgradeRunTest, NoModemsEndsTheRunBeforeAnyQuestion) {
  // Both values of m_bAutoExit are tried. The only expected difference is whether the OnClose hook
  // runs.
  for (int autoExit : {0, 1}) {
    RunHarness h;
    h.app.m_bAutoExit = autoExit;
    h.doc.m_bModemsDetected = 0;
    // The abort flag is raised beforehand; the early end must clear it.
    h.doc.m_bAbortRequested = 1;
    h.run.OnRunUpgrade();
    EXPECT_EQ(h.ui.BoxTexts(), Strings{kNoModems});
    EXPECT_EQ(h.ui.boxes[0].caption, "Zefra");
    EXPECT_EQ(h.ui.logLines, Strings{"ABORTED: Korvo firmware upgrade aborted..."});
    EXPECT_EQ(h.doc.m_bUpgradeInProgress, 0);
    EXPECT_EQ(h.doc.m_bAbortRequested, 0);
    EXPECT_EQ(h.doc.m_bUpgradeDone, 0);
    // With auto-exit the run closes the program even on this early end. SaveSettingsIfBuilder is
    // never called, because the end comes before the confirmation.
    EXPECT_EQ(h.calls, autoExit ? Strings{"OnClose"} : Strings{});
  }
}

TEST_F(UpgradeRunTest, NoModemsAfterAStoppedProbeSaysTheDetectionWasStopped) {
  doc.m_bModemsDetected = 0;
  // m_bProbeStopped changes the text: detection was stopped, so the message points to Detect
  // Modems instead of power and cables.
  doc.m_bProbeStopped = 1;
  run.OnRunUpgrade();
  EXPECT_EQ(ui.BoxTexts(), Strings{"Modem detection was stopped before a modem was found. Use "
                                   "Detect Modems to search again."});
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
}

TEST_F(UpgradeRunTest, NoToTheConfirmationEndsSilently) {
  AddModem(0, 3, "Korvo Veloma", 1);
  doc.m_strUpgradeMessage = "This upgrade adds V.92.";
  doc.m_strWarningMessage = "Keep the power on.";
  app.m_bAutoExit = 1;
  // Three answers for three boxes, in order: the upgrade message, the warning, then No to the
  // confirmation. The first two boxes appear only because their strings are not empty.
  ui.answers = {MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::No};
  run.OnRunUpgrade();

  ASSERT_EQ(ui.BoxTexts(), (Strings{"This upgrade adds V.92.", "Keep the power on.", kBegin}));
  EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(ui.boxes[1].caption, "Zefra");
  EXPECT_EQ(ui.boxes[2].caption, "Verify Modem Upgrade");
  EXPECT_EQ(ui.boxes[2].buttons, MsgButtons::YesNo);
  EXPECT_EQ(ui.boxes[2].icon, MsgIcon::Question);
  EXPECT_TRUE(ui.logLines.empty());
  EXPECT_TRUE(ui.modemChoices.empty());
  EXPECT_EQ(doc.m_bUpgradeDone, 0);
  EXPECT_EQ(doc.m_strOutcome, "");
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
  EXPECT_EQ(calls, Strings{"OnClose"});  // automatic operation closes the program
}

TEST_F(UpgradeRunTest, AVelomaUpgradeFromChoiceToOutcome) {
  // The unidentified modem on COM2 is still offered in the list. chooseModemIndex 1 picks the
  // second entry, Korvo Veloma on COM3.
  AddModem(0, 2, "Unknown Modem", 0);
  FakeSerialPort& modem = AddModem(1, 3, "Korvo Veloma", 1);
  ui.chooseModemIndex = 1;
  bool portOpenDuringDownload = false;
  // Records whether the document's open port is the very fake for COM3 while the routine runs.
  download = [&] {
    portOpenDuringDownload = doc.m_bPortOpen && doc.m_hPort.get() == &modem;
    return 0;
  };
  run.OnRunUpgrade();

  EXPECT_EQ(ui.chooseCaption, "Select Veloma modem");
  EXPECT_EQ(ui.choosePrompt, "Select Veloma modem");
  EXPECT_EQ(ui.modemChoices, (Strings{"Unknown Modem on COM2", "Korvo Veloma on COM3"}));
  EXPECT_EQ(doc.m_strSelectedModem, "Korvo Veloma on COM3");
  EXPECT_EQ(doc.m_strPortName, "COM3");
  // The settings are saved only after a modem is chosen, and just before the download.
  EXPECT_EQ(calls, (Strings{"SaveSettingsIfBuilder", "RunSingleModemDownload"}));
  EXPECT_TRUE(portOpenDuringDownload);
  EXPECT_EQ(ui.BoxTexts(), (Strings{kBegin, "Firmware upgrade successful"}));
  EXPECT_EQ(ui.boxes[1].caption, "Zefra");
  // A single modem logs "port", singular; the rack run below logs "ports".
  EXPECT_EQ(ui.logLines, Strings{"Setting up modem port"});
  EXPECT_EQ(doc.m_bUpgradePassed, 1);
  EXPECT_EQ(doc.m_bUpgradeDone, 1);
  EXPECT_EQ(doc.m_bModemChosen, 1);
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
  // The port is given back.
  EXPECT_EQ(doc.m_bPortOpen, 0);
  EXPECT_FALSE(doc.m_hPort);
  EXPECT_EQ(modem.closeCalls, 1);
}

TEST_F(UpgradeRunTest, EachFamilyRunsItsOwnDownload) {
  struct Case {
    int family;
    const char* routine;
  };
  const Case cases[] = {{kFamilyTessin, "RunLoaderDownload"},
                        {kFamilyVeloma, "RunSingleModemDownload"},
                        {kFamilyPcCard, "RunSingleModemDownload"},
                        {kFamilyPramond, "RunBootPromptDownload"}};
  for (const Case& c : cases) {
    RunHarness h;
    h.doc.m_nModemFamily = c.family;
    // Index 13 replaces the harness's Auto index 14, so the baud setting does not depend on the
    // family under test.
    h.doc.m_nBaudRateIndex = 13;  // 115200: no handshake for any family
    h.AddModem(0, 1, "Unknown Modem", 0);
    h.run.OnRunUpgrade();
    // The family alone picks the routine: Tessin uses the loader, Veloma and PC card share the
    // single-modem routine, and Pramond uses the boot prompt. RunRackDownload is reached only in
    // the Calvent rack tests.
    EXPECT_EQ(h.calls, (Strings{"SaveSettingsIfBuilder", c.routine})) << c.family;
    EXPECT_EQ(h.doc.m_strOutcome, "Firmware upgrade successful") << c.family;
  }
}

// The log ends a failure as the console's summary does: the step and what the modem said.
TEST_F(UpgradeRunTest, AFailureEndsTheLogWithWhereItFailed) {
  AddModem(0, 3, "Korvo Veloma", 1);
  download = [this] {
    // The trail fields on ctx are what the failure line is built from: port, image, image line and
    // the modem's reply. The reply's CR/LF framing does not appear in the quoted text.
    ctx.trail.port = "COM3";
    ctx.trail.image = "fw.s37";
    ctx.trail.imageLine = 57;
    ctx.trail.heard = "\r\nERROR\r\n";
    return 1;
  };
  run.OnRunUpgrade();
  ASSERT_FALSE(ui.logLines.empty());
  EXPECT_EQ(ui.logLines.back(), "The upgrade failed on COM3 at line 57 of fw.s37: the modem "
                                "answered \"ERROR\"");
  // A success says nothing of the kind.
  RunHarness h;
  h.AddModem(0, 3, "Korvo Veloma", 1);
  h.run.OnRunUpgrade();
  // Every line is checked, because a successful run may log more than one.
  for (const std::string& line : h.ui.logLines) EXPECT_EQ(line.find("The upgrade failed"), std::string::npos);
}

TEST_F(UpgradeRunTest, AFailedDownloadAndAFailedOpen) {
  AddModem(0, 3, "Korvo Veloma", 1);
  // A failing routine with no abort flag raised: the run is done but not passed, and no aborted
  // line is logged. A failure and an abort are different ends.
  download = [] { return 1; };
  run.OnRunUpgrade();
  EXPECT_EQ(doc.m_strOutcome, "Firmware upgrade failed");
  EXPECT_EQ(doc.m_bUpgradePassed, 0);
  EXPECT_EQ(doc.m_bUpgradeDone, 1);
  EXPECT_FALSE(ui.Logged(kAborted));

  // A set-up that fails and raises the abort flag ends as an abort.
  RunHarness h;
  // The first SetCommState on COM3 fails. The port set-up then shows "Set Port State" and the run
  // ends as "Program Aborted".
  h.AddModem(0, 3, "Korvo Veloma", 1).setCommStateResults = {false};
  h.doc.m_bUpgradeInProgress = 1;
  h.run.OnRunUpgrade();
  EXPECT_EQ(h.ui.BoxTexts(), (Strings{kBegin, "Set Port State", "Program Aborted"}));
  EXPECT_EQ(h.doc.m_strOutcome, "Program Aborted");
  EXPECT_TRUE(h.ui.Logged(kAborted));
  EXPECT_EQ(h.doc.m_bAbortRequested, 0);  // cleared at the end of the run
}

TEST_F(UpgradeRunTest, ACancelledChoiceIsAnAbort) {
  AddModem(0, 3, "Korvo Veloma", 1);
  // Cancelling the modem list counts as an abort. m_bUpgradeDone becomes 1 with m_bUpgradePassed
  // 0, unlike the no-modems end, which leaves m_bUpgradeDone at 0.
  ui.chooseModemCancels = true;
  run.OnRunUpgrade();
  EXPECT_TRUE(calls.empty());  // neither saved nor downloaded
  // No port is opened before a modem is chosen.
  EXPECT_TRUE(ports.opened.empty());
  EXPECT_EQ(ui.BoxTexts(), (Strings{kBegin, "Program Aborted"}));
  EXPECT_EQ(ui.logLines, Strings{kAborted});
  EXPECT_EQ(doc.m_bModemChosen, 0);
  EXPECT_EQ(doc.m_bUpgradeDone, 1);
  EXPECT_EQ(doc.m_bUpgradePassed, 0);
  EXPECT_EQ(doc.m_bAbortRequested, 0);
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
}

TEST_F(UpgradeRunTest, TheSelectionPromptFollowsTheLastChoiceAndTheProduct) {
  struct Case {
    int chosenBefore;
    const char* product;
    const char* prompt;
  };
  // Two things set the prompt. m_bModemChosen turns "Select" into "Verify selected", and an empty
  // product name drops the product word, with "Select" gaining "a".
  const Case cases[] = {{0, "Veloma", "Select Veloma modem"},
                        {0, "", "Select a modem"},
                        {1, "Veloma", "Verify selected Veloma modem"},
                        {1, "", "Verify selected modem"}};
  for (const Case& c : cases) {
    RunHarness h;
    h.AddModem(0, 3, "Korvo Veloma", 1);
    h.doc.m_bModemChosen = c.chosenBefore;
    h.doc.m_strProductName = c.product;
    h.run.OnRunUpgrade();
    EXPECT_EQ(h.ui.chooseCaption, c.prompt);
    EXPECT_EQ(h.ui.choosePrompt, c.prompt);
  }
}

TEST_F(UpgradeRunTest, ASecondRunAsksToVerifyTheModemChosenInTheFirst) {
  AddModem(0, 3, "Korvo Veloma", 1);
  run.OnRunUpgrade();
  ASSERT_EQ(ui.choosePrompt, "Select Veloma modem");
  // The first run cleared m_bUpgradeInProgress at its end, so the second run needs it set again.
  // The first run's choice left m_bModemChosen at 1, which changes the prompt.
  doc.m_bUpgradeInProgress = 1;
  run.OnRunUpgrade();
  EXPECT_EQ(ui.choosePrompt, "Verify selected Veloma modem");
  EXPECT_EQ(doc.m_strOutcome, "Firmware upgrade successful");
}

// A rack of three modems on COM1, COM3 and COM4 and a non-rack modem on COM2.
struct RackRunTest : UpgradeRunTest {
  RackRunTest() {
    // Family Calvent with port open mode 4 is the rack set-up. The single rack modem test checks
    // that both values come back after the download ran as Veloma with mode 3.
    doc.m_nModemFamily = kFamilyCalvent;
    doc.m_strProductName = "Calvent";
    doc.m_nPortOpenMode = 4;
    // Indices 0 to 3 hold COM1 to COM4. Only index 1 is not a rack port, so it is the one to be
    // parked.
    AddModem(0, 1, "Korvo Calvent", 1);
    AddModem(1, 2, "Unknown Modem", 0);
    AddModem(2, 3, "Korvo Calvent", 1);
    AddModem(3, 4, "Korvo Calvent", 1);
  }
};

TEST_F(RackRunTest, AllRackModemsWithTheOtherPortsParked) {
  doc.m_bUpgradeAllRackModems = 1;
  std::array<int32_t, kMaxPorts> activeDuringDownload{};
  int openDuringDownload = 0;
  download = [&] {
    activeDuringDownload = doc.m_anPortActive;
    // Counts the rack port handles held at once, showing that all three rack ports are open
    // together.
    for (int k = 0; k < 4; ++k) openDuringDownload += doc.m_ahRackPort[k] != nullptr;
    // COM4 stops answering during the transfer; the download moves it aside.
    doc.m_anPortSaved[3] = doc.m_anPortActive[3];
    doc.m_anPortActive[3] = 0;
    return 0;
  };
  run.OnRunUpgrade();

  ASSERT_EQ(ui.BoxTexts(), (Strings{"Begin Calvent upgrade?\nWARNING: Do not interrupt upgrade "
                                    "process!",
                                    "Upgrade all Calvent rack modems?", kRackReset}));
  EXPECT_EQ(ui.boxes[1].caption, "Zefra");
  EXPECT_EQ(ui.boxes[1].icon, MsgIcon::Question);
  EXPECT_TRUE(ui.modemChoices.empty());  // no list for all rack modems
  EXPECT_EQ(calls, (Strings{"SaveSettingsIfBuilder", "RunRackDownload"}));
  EXPECT_EQ(ui.logLines, Strings{"Setting up modem ports"});
  // During the download the non-rack port was parked and the rack ports were open.
  EXPECT_EQ(activeDuringDownload[1], 0);
  // Parking sets a port's active value to 0. The rack ports keep their COM numbers: 1 and 3 here,
  // and 4 until the download moved it.
  EXPECT_EQ(activeDuringDownload[0], 1);
  EXPECT_EQ(activeDuringDownload[2], 3);
  EXPECT_EQ(openDuringDownload, 3);
  // Only the three rack ports are opened, in index order; COM2 never is.
  EXPECT_EQ(ports.opened, (Strings{"COM1", "COM3", "COM4"}));
  // Afterwards every in-use value is back, the dropped-out port too, and every port closed.
  EXPECT_EQ((std::vector<int32_t>(doc.m_anPortActive.begin(), doc.m_anPortActive.begin() + 4)),
            (std::vector<int32_t>{1, 2, 3, 4}));
  // Once the dropped-out port's active value is restored, its saved value is cleared.
  EXPECT_EQ(doc.m_anPortSaved[3], 0);
  for (const char* name : {"COM1", "COM3", "COM4"}) {
    EXPECT_EQ(ports.Get(name)->closeCalls, 1) << name;
    EXPECT_FALSE(ports.Get(name)->open) << name;
  }
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(doc.m_ahRackPort[k]);
  EXPECT_EQ(doc.m_bPortOpen, 0);
  EXPECT_EQ(doc.m_strOutcome, kRackReset);
  EXPECT_EQ(doc.m_bUpgradePassed, 1);
  EXPECT_EQ(doc.m_nModemFamily, kFamilyCalvent);
}

TEST_F(RackRunTest, NamedPortsWithoutARackModemStartDroppedOutAndLeaveNoTrace) {
  // The person named COM1, COM2 (an unidentified modem) and COM7 (where nothing answered).
  doc.m_bUpgradeAllRackModems = 1;
  // SetNamedPorts takes COM numbers. COM1 is already a rack modem, COM2 is the unidentified modem
  // and COM7 is not in the list at all.
  run.SetNamedPorts({1, 2, 7});
  std::array<int32_t, kMaxPorts> activeDuring{}, savedDuring{};
  std::string labelDuring;
  download = [&] {
    activeDuring = doc.m_anPortActive;
    savedDuring = doc.m_anPortSaved;
    labelDuring = doc.m_astrLineNames[4];
    return 1;  // the port report fails the run for them
  };
  run.OnRunUpgrade();
  // The order: one left-out line for each named port without a rack modem, then the set-up line,
  // then one failure summary that joins both ports with "; on".
  EXPECT_EQ(ui.logLines, (Strings{"COM2: no Calvent rack modem answered; it is left out",
                                  "COM7: no Calvent rack modem answered; it is left out",
                                  "Setting up modem ports",
                                  "The upgrade failed on COM2: no Calvent rack modem answered "
                                  "there; on COM7: no Calvent rack modem answered there"}));
  EXPECT_EQ(activeDuring[1], 0);
  // A named port without a rack modem starts parked, with active 0 and its number in
  // m_anPortSaved. COM7 gets a new entry at index 4, labelled only by its port name.
  EXPECT_EQ(savedDuring[1], 2);
  EXPECT_EQ(activeDuring[4], 0);
  EXPECT_EQ(savedDuring[4], 7);
  EXPECT_EQ(labelDuring, "COM7");
  EXPECT_EQ(ports.opened, (Strings{"COM1", "COM3", "COM4"}));  // neither is opened
  // Afterwards the modem list is the one detection found.
  EXPECT_EQ(doc.m_nPortCount, 4);
  EXPECT_EQ((std::vector<int32_t>(doc.m_anPortActive.begin(), doc.m_anPortActive.begin() + 5)),
            (std::vector<int32_t>{1, 2, 3, 4, 0}));
  EXPECT_EQ(doc.m_anPortSaved[4], 0);
  EXPECT_EQ(doc.m_astrLineNames[4], "");
  EXPECT_EQ(doc.m_strOutcome, "Firmware upgrade failed");
}

TEST_F(RackRunTest, OneRackModemIsProgrammedAsAVelomaAndTheRackComesBack) {
  // With 0 there is no "upgrade all" question. The list offers only the three rack ports, so list
  // index 1 is COM3, which is document index 2.
  doc.m_bUpgradeAllRackModems = 0;  // no question: one rack modem is chosen
  ui.chooseModemIndex = 1;
  int familyDuring = -1, singleDuring = -1, modeDuring = -1;
  download = [&] {
    familyDuring = doc.m_nModemFamily;
    singleDuring = run.m_bSingleRackModem;
    modeDuring = doc.m_nPortOpenMode;
    // The download succeeds only when COM3 is the open port, so the outcome also shows that the
    // choice reached the port that was opened.
    return doc.m_bPortOpen && doc.m_hPort->Name() == "COM3" ? 0 : 1;
  };
  run.OnRunUpgrade();

  EXPECT_EQ(ui.BoxTexts(),
            (Strings{"Begin Calvent upgrade?\nWARNING: Do not interrupt upgrade process!",
                     kRackReset}));
  EXPECT_EQ(ui.chooseCaption, "Select Calvent rack modem");
  EXPECT_EQ(ui.choosePrompt, "Select Calvent rack modem");
  EXPECT_EQ(ui.modemChoices,
            (Strings{"Korvo Calvent on COM1", "Korvo Calvent on COM3", "Korvo Calvent on COM4"}));
  EXPECT_EQ(doc.m_nSelectedModemIndex, 2);
  // SaveSettingsIfBuilder is skipped, so the temporary Veloma family and mode 3 are never saved.
  EXPECT_EQ(calls, Strings{"RunSingleModemDownload"});  // the choice is not saved
  EXPECT_EQ(familyDuring, kFamilyVeloma);
  EXPECT_EQ(singleDuring, 1);
  EXPECT_EQ(modeDuring, 3);
  EXPECT_EQ(ui.logLines, Strings{"Setting up modem port"});
  EXPECT_EQ(doc.m_nModemFamily, kFamilyCalvent);
  EXPECT_EQ(doc.m_nPortOpenMode, 4);
  EXPECT_EQ(run.m_bSingleRackModem, 1);  // until the next run starts
  EXPECT_EQ(ports.Get("COM3")->closeCalls, 1);
  EXPECT_EQ(doc.m_bPortOpen, 0);
  EXPECT_EQ(doc.m_strOutcome, kRackReset);

  // The next run starts with the flag down.
  doc.m_bUpgradeInProgress = 1;
  // This time all rack modems are upgraded, so the new run does not take the single-modem path.
  doc.m_bUpgradeAllRackModems = 1;
  download = [&] {
    singleDuring = run.m_bSingleRackModem;
    return 0;
  };
  run.OnRunUpgrade();
  EXPECT_EQ(singleDuring, 0);
}

TEST_F(RackRunTest, NoToAllRackModemsAndACancelledChoiceRestoreTheRack) {
  doc.m_bUpgradeAllRackModems = 1;
  doc.m_strProductName = "";
  // Yes to the confirmation and No to "upgrade all", which falls back to choosing one rack modem;
  // cancelling that choice aborts.
  ui.answers = {MsgAnswer::Yes, MsgAnswer::No};
  ui.chooseModemCancels = true;
  run.OnRunUpgrade();
  // With the product name empty, "Begin  upgrade?" keeps two spaces, and the other prompts drop
  // the product word.
  EXPECT_EQ(ui.BoxTexts(), (Strings{"Begin  upgrade?\nWARNING: Do not interrupt upgrade process!",
                                    "Upgrade all rack modems?", "Program Aborted"}));
  EXPECT_EQ(ui.chooseCaption, "Select a rack modem");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(doc.m_nModemFamily, kFamilyCalvent);
  EXPECT_EQ(doc.m_nPortOpenMode, 4);
  EXPECT_EQ(doc.m_strOutcome, "Program Aborted");
}

TEST_F(RackRunTest, ARackWithoutIdentifiedModemsEndsWithoutAnOutcome) {
  doc.m_bUpgradeAllRackModems = 1;
  // Rack ports are in the list, but m_bRackModemsPresent says none was identified. After the rack
  // question the run ends with the no-modems box.
  doc.m_bRackModemsPresent = 0;
  app.m_bAutoExit = 1;
  run.OnRunUpgrade();
  EXPECT_EQ(ui.BoxTexts(), (Strings{"Begin Calvent upgrade?\nWARNING: Do not interrupt upgrade "
                                    "process!",
                                    "Upgrade all Calvent rack modems?", kNoModems}));
  EXPECT_EQ(ui.logLines, Strings{kAborted});
  EXPECT_EQ(calls, Strings{"SaveSettingsIfBuilder"});  // and no automatic close
  EXPECT_TRUE(ports.opened.empty());
  // This end leaves m_bUpgradeDone at 0, like the no-modems end before the confirmation and unlike
  // a cancelled choice.
  EXPECT_EQ(doc.m_bUpgradeDone, 0);
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
  EXPECT_EQ(doc.m_bAbortRequested, 0);
}

TEST_F(UpgradeRunTest, ACloseRequestDuringTheDownloadAbortsTheRun) {
  AddModem(0, 3, "Korvo Veloma", 1);
  // The person closes the window while the download waits for the modem.
  bool asked = false;
  // onPump runs while the front end handles messages. It asks once, and only after the
  // single-modem routine has started, so the question falls inside the long pause. A true result
  // means the abort was confirmed.
  ui.onPump = [&] {
    if (!asked && !calls.empty() && calls.back() == "RunSingleModemDownload") {
      asked = true;
      EXPECT_TRUE(run.ConfirmAbortRequest());
    }
  };
  download = [&] {
    // A pause of 60000 ticks on the fake clock. An abort request must end it early, which the tick
    // count below checks.
    link.DelayWithMessages(60000);
    return doc.m_bAbortRequested ? 1 : 0;
  };
  const uint32_t start = clock.GetTickCount();
  run.OnRunUpgrade();

  EXPECT_LT(clock.GetTickCount() - start, 60000u);  // the pause ended early
  EXPECT_EQ(ui.BoxTexts(),
            (Strings{kBegin, "Abort firmware upgrade, and exit?", "Program Aborted"}));
  EXPECT_EQ(ui.boxes[1].caption, "Abort Upgrade");
  EXPECT_EQ(ui.boxes[1].icon, MsgIcon::Question);
  EXPECT_EQ(ui.statusTexts, Strings{"ABORT: User aborted firware upgrade before completion."});
  EXPECT_EQ(ui.logLines, (Strings{"Setting up modem port",
                                  "Processing user abort request, please wait...", kAborted}));
  EXPECT_EQ(doc.m_strOutcome, "Program Aborted");
  // A confirmed abort also requests exit, which is why OnClose follows without a further question.
  EXPECT_EQ(run.m_bExitRequested, 1);
  EXPECT_EQ(calls.back(), "OnClose");  // closes without asking to exit
  EXPECT_EQ(doc.m_bPortOpen, 0);
  EXPECT_EQ(doc.m_bAbortRequested, 0);
}

TEST_F(UpgradeRunTest, NoToTheAbortQuestionLetsTheRunGoOn) {
  AddModem(0, 3, "Korvo Veloma", 1);
  bool asked = false;
  ui.onPump = [&] {
    if (!asked && !calls.empty()) {
      asked = true;
      // The No is queued just before asking, so ConfirmAbortRequest returns false and the abort
      // flag stays down.
      ui.answers = {MsgAnswer::No};
      EXPECT_FALSE(run.ConfirmAbortRequest());
    }
  };
  download = [&] {
    // 100 ticks give the front end a chance to pump messages, so the question is asked inside the
    // download.
    link.DelayWithMessages(100);
    return doc.m_bAbortRequested ? 1 : 0;
  };
  run.OnRunUpgrade();
  EXPECT_TRUE(asked);
  EXPECT_EQ(doc.m_strOutcome, "Firmware upgrade successful");
  EXPECT_EQ(run.m_bExitRequested, 0);
  EXPECT_TRUE(ui.statusTexts.empty());
  // No abort means no OnClose; the last call is still the download routine.
  EXPECT_EQ(calls.back(), "RunSingleModemDownload");
}

TEST_F(UpgradeRunTest, ALineThatLentItsPortIsHandedBackAtTheEnd) {
  // COM9 exists as a fake port, but the run reaches it only through the line. Its handle is opened
  // here and lent to the line.
  FakeSerialPort& lent = ports.Add("COM9");
  LineDevice line = FakeTelephony::Line("Korvo Systems Veloma USB 56K");
  line.lentPort = ports.Open("COM9").port;
  tapi.devices = {line};
  // With m_bWin98OrNT at 0 the run takes its port from the telephony line instead of opening it by
  // name.
  doc.m_bWin98OrNT = 0;
  doc.m_nPortOpenMode = 4;
  // Listing the lines makes the one USB line the only modem.
  lines.EnumerateModemLines();
  ASSERT_EQ(doc.m_nPortCount, 1);
  bool heldDuringDownload = false;
  download = [&] {
    // During the download the line is open, one call is up, and the document's port is the lent
    // COM9.
    heldDuringDownload = doc.m_bLineOpen && doc.m_hPort.get() == &lent && tapi.OpenCalls() == 1;
    return 0;
  };
  run.OnRunUpgrade();

  EXPECT_TRUE(heldDuringDownload);
  EXPECT_EQ(doc.m_strOutcome, "Firmware upgrade successful");
  EXPECT_EQ(lent.closeCalls, 1);
  EXPECT_EQ(doc.m_bPortOpen, 0);
  EXPECT_EQ(doc.m_bLineOpen, 0);
  EXPECT_EQ(tapi.OpenApps() + tapi.OpenLines() + tapi.OpenCalls(), 0u);
  EXPECT_EQ(tapi.Count("lineDrop"), 1);
  // Shutdown is called once by the listing above and once at the end of the run.
  EXPECT_EQ(tapi.Count("lineShutdown"), 2);  // after listing the lines, and now
}

TEST_F(UpgradeRunTest, OnNewerSystemsTheLineIsNotTouchedAtTheEnd) {
  // The port was opened by the name the line gave; a line still marked open (by whatever
  // left it so) is left alone there.
  AddModem(0, 3, "Korvo Veloma", 1);
  download = [&] {
    doc.m_bLineOpen = 1;
    return 0;
  };
  run.OnRunUpgrade();
  // In the harness's own set-up the port was opened by name, so the end makes no telephony call
  // even though m_bLineOpen is set.
  EXPECT_EQ(doc.m_bLineOpen, 1);
  EXPECT_TRUE(tapi.calls.empty());
  EXPECT_EQ(doc.m_bPortOpen, 0);

  // Releasing twice finds nothing the second time.
  const int closes = ports.Get("COM3")->closeCalls;
  // After the run nothing is open, so a further release leaves COM3's close count unchanged.
  run.ReleasePortAndLine();
  EXPECT_EQ(ports.Get("COM3")->closeCalls, closes);
}

// The question a window asks on a close request stays open while the download goes on: a
// download of 60 steps of a second each keeps stepping while the person thinks (longer than
// any modem's idle time-out); the answer counts from the next step. A question still open
// when the download ends is taken back before the outcome, and its late Yes aborts nothing.
TEST_F(UpgradeRunTest, TheAbortQuestionLeftOpenNeverStopsTheDownload) {
  struct Case {
    const char* name;
    int answerAtStep;  // -1: never answered
    MsgAnswer answer;
    int stepsSent;
    const char* outcome;
  } cases[] = {
      {"No after 40 s", 40, MsgAnswer::No, 60, "Firmware upgrade successful"},
      {"Yes after 40 s", 40, MsgAnswer::Yes, 41, "Program Aborted"},
      {"left open to the end", -1, MsgAnswer::Yes, 60, "Firmware upgrade successful"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunHarness h;
    h.AddModem(0, 3, "Korvo Veloma", 1);
    h.ui.leaveQuestionsOpen = true;
    int step = 0;
    std::vector<int> stepsWhileOpen;
    h.download = [&] {
      // Each step pauses 1000 ticks, and the loop stops once the abort flag is up. A Yes at step
      // 40 is seen after the increment, so step ends at 41.
      for (step = 0; step < 60 && !h.doc.m_bAbortRequested; ++step) {
        // A close request at step 1 opens the question; the request at step 3 finds it already
        // open.
        if (step == 1) h.run.AskAbortQuestion();
        if (step == 3) h.run.AskAbortQuestion();  // a second close request asks nothing more
        if (step == c.answerAtStep) h.ui.AnswerOpenQuestion(c.answer);
        if (h.run.AbortQuestionOpen()) stepsWhileOpen.push_back(step);
        h.link.DelayWithMessages(1000);
      }
      return h.doc.m_bAbortRequested ? 1 : 0;
    };
    h.run.OnRunUpgrade();

    EXPECT_EQ(step, c.stepsSent);
    // The question is open from step 1 up to the step before the answer. For an answer at 40 that
    // is steps 1 to 39, 39 steps; left open, it is steps 1 to 59, 59 steps.
    const int lastOpen = c.answerAtStep < 0 ? 59 : c.answerAtStep - 1;
    EXPECT_EQ(stepsWhileOpen.size(), static_cast<size_t>(lastOpen));
    EXPECT_EQ(h.ui.BoxTexts(), (Strings{kBegin, "Abort firmware upgrade, and exit?", c.outcome}));
    EXPECT_EQ(h.ui.boxes[1].caption, "Abort Upgrade");
    EXPECT_EQ(h.doc.m_strOutcome, c.outcome);
    EXPECT_EQ(h.run.m_bExitRequested, c.answerAtStep >= 0 && c.answer == MsgAnswer::Yes);
    // Only a question still open when the download ends is withdrawn by the run.
    EXPECT_EQ(h.ui.questionsWithdrawn, c.answerAtStep < 0 ? 1 : 0);
    EXPECT_FALSE(h.run.AbortQuestionOpen());
    h.ui.AnswerOpenQuestion(MsgAnswer::Yes);  // too late: the run has ended
    // m_bUserAborted reflects only an answer given during the run. The late Yes after the run
    // leaves it at 0.
    EXPECT_EQ(h.doc.m_bUserAborted, c.answerAtStep >= 0 && c.answer == MsgAnswer::Yes);
  }
}

}  // namespace
}  // namespace zefra::test
