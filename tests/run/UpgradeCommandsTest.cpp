// Initiate Upgrade and the update handlers that start the automatic upgrade, as both window
// programs use them.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "fakes/FakeSerialPort.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ScriptedFrontEnd.h"
#include "run/UpgradeCommands.h"
#include "run/ZefraEngine.h"

namespace zefra::test {
namespace {

// An upgrade executable's document, read and detected, started without switches.
struct UpgradeCommandsTest : ::testing::Test {
  FakeClock clock;
  CZefraDoc doc;
  AppState app;
  ScriptedFrontEnd ui{doc, clock};
  FakeSerialPortFactory ports{clock};
  FakeTelephony tapi;
  ZefraEngine engine{EngineContext{doc, app, ui, clock, ports, tapi}};
  int runPosted = 0;
  int posts = 0;
  int clears = 0;
  UpgradeCommands commands{engine, runPosted,
                           {[this] { ++clears; }, [this] { ++posts; }, nullptr, nullptr,
                            nullptr}};

  UpgradeCommandsTest() {
    app.m_bUpgradeExe = 1;
    app.m_bAutoStart = 1;
    app.m_bAutoExit = 1;
    doc.m_bSettingsLoaded = 1;
    doc.m_bFilesSelected = 1;
    doc.m_bModemsDetected = 1;
  }
};

TEST_F(UpgradeCommandsTest, AutomaticStartWaitsForDiscoveryAndPostsTheRunOnce) {
  EXPECT_FALSE(commands.OnUpdateFileOpen("upgrade.exe"));
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
  EXPECT_EQ(app.m_bAutoStart, 1);

  app.m_bDiscoveryDone = 1;
  doc.m_bSettingsChanged = 1;
  EXPECT_FALSE(commands.OnUpdateFileOpen("upgrade.exe"));
  EXPECT_EQ(app.m_bAutoStart, 0);
  EXPECT_EQ(doc.m_bUpgradeInProgress, 1);
  EXPECT_EQ(doc.m_szExeBaseName, "upgrade");
  EXPECT_EQ(doc.m_bSettingsChanged, 0);  // upgrade mode never saves
  EXPECT_EQ(clears, 1);

  // Every refresh until the run starts: one message.
  EXPECT_FALSE(commands.OnUpdateInitiateUpgrade(false));
  EXPECT_FALSE(commands.OnUpdateInitiateUpgrade(false));
  EXPECT_EQ(posts, 1);
  // The automatic start fires once.
  doc.m_bUpgradeInProgress = 0;
  commands.OnUpdateFileOpen("upgrade.exe");
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(UpgradeCommandsTest, WithoutImagesOrAChoiceOfThemTheInitiationIsWithdrawn) {
  doc.m_bFilesSelected = 0;
  app.m_bCommandsEnabled = 1;
  commands.OnInitiateUpgrade("upgrade.exe");
  EXPECT_EQ(doc.m_bUpgradeInProgress, 0);
  EXPECT_EQ(doc.m_bAbortRequested, 1);
  // Upgrade stays disabled and nothing is posted.
  EXPECT_FALSE(commands.OnUpdateInitiateUpgrade(false));
  EXPECT_EQ(posts, 0);
}

TEST_F(UpgradeCommandsTest, AFailedSaveAsksWhetherToGoOn) {
  const struct {
    MsgAnswer answer;
    int inProgress;
  } cases[] = {{MsgAnswer::Ok, 1}, {MsgAnswer::Cancel, 0}};
  for (const auto& c : cases) {
    ui.boxes.clear();
    doc.m_bSaveFailed = 1;
    ui.answers = {c.answer};
    commands.OnInitiateUpgrade("a.zsp");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Error saving Zefra settings");
    EXPECT_EQ(ui.boxes[0].caption, "Initiate Upgrade");
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(doc.m_bUpgradeInProgress, c.inProgress);
  }
}

// A probe the person stopped said nothing about the modems present: an Upgrade the person
// starts probes again; the automatic start does not start again what the person stopped.
TEST_F(UpgradeCommandsTest, AStoppedProbeIsProbedAgainAtTheNextUpgrade) {
  for (int manual : {1, 0}) {
    ui.boxes.clear();
    ui.probingNotices = 0;
    app.m_bCommandsEnabled = manual;
    doc.m_nPortOpenMode = 3;
    doc.m_bModemsDetected = 0;
    doc.m_bProbeStopped = 1;
    commands.OnInitiateUpgrade("a.zsp");
    EXPECT_EQ(ui.probingNotices, manual) << manual;
    // No port answers here: this time the probe ran to its end and says so.
    EXPECT_EQ(doc.m_bProbeStopped, 1 - manual) << manual;
    EXPECT_EQ(ui.BoxTexts(), manual ? std::vector<std::string>{"No modems found on system, "
                                                               "Check power and cables"}
                                    : std::vector<std::string>{});
  }
}

TEST_F(UpgradeCommandsTest, UpgradeIsEnabledOnlyInManualOperationAndNotDuringThePreview) {
  EXPECT_FALSE(commands.OnUpdateInitiateUpgrade(false));
  app.m_bCommandsEnabled = 1;
  EXPECT_TRUE(commands.OnUpdateInitiateUpgrade(false));
  EXPECT_FALSE(commands.OnUpdateInitiateUpgrade(true));
  commands.OnDetectModems();
  EXPECT_EQ(doc.m_bModemsDetected, 0);
  EXPECT_EQ(doc.m_bDetectRequested, 1);
}

}  // namespace
}  // namespace zefra::test
