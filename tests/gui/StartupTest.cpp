/*
 * Starts the program through CZefraApp::InitInstance, either under a builder name or from an
 * upgrade package in a temporary folder. It then checks the mode flags, the first document, the
 * window title and the recent-file list, and how a missing or corrupt file is reported.
 * CZefraApp::Instance() is one object for every start, so each pass destroys the frame with
 * DestroyMainFrame before the next Start. Message boxes are answered and recorded by the fixture's
 * ScriptedMessageBoxes, so a test can count the reports a start produced.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FrameFixture.h"
#include "ScriptedMessageBoxes.h"
#include "run/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ZefraApp.h"
#include "fakes/ZspBytes.h"

namespace zefra::gui {
namespace {

using zefra::test::PackageBytes;
using zefra::test::PackagePieces;
using zefra::test::ZspBytes;
using zefra::test::ZspValues;

class StartupTest : public ::testing::Test {
 protected:
  // The same settings bytes are written twice: as a.zsp for the builder to open by name, and
  // inside an upgrade package. Both roles then load the product name "Modem X" that the role test
  // checks.
  StartupTest() {
    ZspValues values;
    values.text["m_strProductName"] = "Modem X";
    settingsPath = dir.Write("a.zsp", ZspBytes(7, values));
    PackagePieces pieces;
    pieces.settings = ZspBytes(7, values);
    upgradePath = dir.Write("upgrade", PackageBytes(pieces));
  }
  // Also covers tests that leave early through an ASSERT with a frame still up.
  ~StartupTest() override { app().DestroyMainFrame(); }

  static CZefraApp& app() { return *CZefraApp::Instance(); }

  // Returns null when InitInstance left no main frame, which the unopenable-file test expects.
  // Relative names such as a.zsp are found in dir, as the recent-files test shows by getting
  // settingsPath back.
  CMainFrame* Start(const std::string& program, std::vector<std::string> args) {
    app().InitInstance({program, std::move(args), dir.path()});
    return app().MainFrame();
  }

  // The builder is told apart by its program name alone: nothing is written at this path, unlike
  // upgradePath, whose package is read.
  std::string Builder() const { return dir.File("zefra"); }

  zefra::test::TempDir dir;
  std::string settingsPath, upgradePath;
  test::ScriptedMessageBoxes boxes;
};

// autoStartExit stands for both m_bAutoStart and m_bAutoExit, which every row expects to be equal.
// For example, "builder, file, automatic" passes only a.zsp: settings load and auto start and exit
// are 1, while commands stay 0. Adding /M turns commands on and auto off. The switch letter's case
// and a leading minus do not matter, and the upgrade rows ignore /e.
TEST_F(StartupTest, RoleModeAndFirstDocumentFollowTheProgramNameAndArguments) {
  struct Case {
    const char* name;
    bool builder;
    std::vector<std::string> args;
    int upgradeExe, commandsEnabled, autoStartExit, settingsLoaded;
    const char* title;
  } cases[] = {
      {"builder, no arguments", true, {}, 0, 0, 0, 0, "Untitled - Zefra"},
      {"builder, new-document switch", true, {"/e"}, 0, 0, 0, 0, "Untitled - Zefra"},
      {"builder, new-document switch with minus", true, {"-E"}, 0, 0, 0, 0, "Untitled - Zefra"},
      {"builder, manual only", true, {"/m"}, 0, 1, 0, 0, "Untitled - Zefra"},
      {"builder, file and manual", true, {"a.zsp", "/M"}, 0, 1, 0, 1, "a.zsp - Zefra"},
      {"builder, file, automatic", true, {"a.zsp"}, 0, 0, 1, 1, "a.zsp - Zefra"},
      {"upgrade, automatic", false, {}, 1, 0, 1, 1, "upgrade - Zefra"},
      {"upgrade, manual", false, {"/m"}, 1, 1, 0, 1, "upgrade - Zefra"},
      {"upgrade, new-document switch ignored", false, {"/e"}, 1, 0, 1, 1, "upgrade - Zefra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMainFrame* frame = Start(c.builder ? Builder() : upgradePath, c.args);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->App().m_bUpgradeExe, c.upgradeExe);
    EXPECT_EQ(frame->App().m_bCommandsEnabled, c.commandsEnabled);
    EXPECT_EQ(frame->App().m_bAutoStart, c.autoStartExit);
    EXPECT_EQ(frame->App().m_bAutoExit, c.autoStartExit);
    EXPECT_EQ(frame->App().m_bDiscoveryDone, 0);
    EXPECT_EQ(frame->GetActiveDocument().m_bSettingsLoaded, c.settingsLoaded);
    if (c.settingsLoaded) {
      EXPECT_EQ(frame->GetActiveDocument().m_strProductName, "Modem X");
    }
    if (c.upgradeExe) {
      EXPECT_EQ(frame->GetActiveDocument().m_bPackageValid, 1);
    }
    EXPECT_EQ(frame->windowTitle().toStdString(), c.title);
    EXPECT_TRUE(frame->isVisible());
    if (c.upgradeExe) {
      EXPECT_EQ(frame->App().m_strProgramFile, upgradePath);
    }
    app().DestroyMainFrame();
  }
  // No row asked a single message box, so none of these starts reports anything.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StartupTest, OpenedSettingsFileJoinsTheRecentFiles) {
  CMainFrame* frame = Start(Builder(), {"a.zsp", "/m"});
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->PathName().toStdString(), settingsPath);
  ASSERT_FALSE(app().RecentFiles().Entries().isEmpty());
  EXPECT_EQ(app().RecentFiles().Entries().front().toStdString(), settingsPath);
  EXPECT_EQ(app().RecentFiles().Size(), 4);
}

// The recent files are the builder's settings files: an upgrade executable neither joins the
// list nor offers the builder's entries, which it could not open.
TEST_F(StartupTest, AnUpgradeExecutableKeepsOutOfTheBuildersRecentFiles) {
  // This builder start puts settingsPath on the list, which the upgrade starts that follow must
  // not show.
  ASSERT_NE(Start(Builder(), {"a.zsp", "/m"}), nullptr);
  for (const auto& args : {std::vector<std::string>{"/m"}, std::vector<std::string>{}}) {
    CMainFrame* frame = Start(upgradePath, args);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(app().RecentFiles().Entries().isEmpty());
    // With the list empty, the first recent-file command stays disabled.
    EXPECT_FALSE(frame->CommandAction(ID_FILE_MRU_FILE1)->isEnabled());
    app().DestroyMainFrame();
  }
  // A builder started after both upgrade runs still sees its own entry, and the package path never
  // joined.
  ASSERT_NE(Start(Builder(), {"/m"}), nullptr);
  const QStringList& entries = app().RecentFiles().Entries();
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_EQ(entries.front().toStdString(), settingsPath);
  EXPECT_FALSE(entries.contains(QString::fromStdString(upgradePath)));
}

// A name from the command line keeps the file system's bytes, valid UTF-8 or not: the file
// named is the file opened and saved, and the title shows the name decoded.
TEST_F(StartupTest, ANonUtf8NameFromTheCommandLineIsTheFileOpenedAndSaved) {
  // The name holds a byte that is not valid UTF-8. PathBytes must keep it raw while the title
  // shows it decoded.
  const std::string name = "odd\xff.zsp";
  const std::string path = dir.Write(name, ZspBytes(7, {}));
  CMainFrame* frame = Start(Builder(), {name, "/m"});
  ASSERT_NE(frame, nullptr) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
  EXPECT_EQ(frame->PathBytes(), path);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("odd\u00ff.zsp - Zefra"));

  frame->GetActiveDocument().m_strProductName = "Saved here";
  frame->GetActiveDocument().m_bSettingsChanged = 1;
  frame->App().m_bCommandsEnabled = 1;
  // The save must land on the same byte-named path. The content is read back, then the folder is
  // counted, because a save under a re-encoded name would leave a fourth file.
  frame->OnCommand(ID_FILE_SAVE);
  EXPECT_NE(zefra::test::TempDir::Read(path).find("Saved here"), std::string::npos);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 3u);  // a.zsp, upgrade and the one file of that name
}

TEST_F(StartupTest, AFileThatCannotBeOpenedEndsTheProgramAfterTheReport) {
  // A missing file ends the start: one OK-only exclamation box naming the file, then no frame.
  EXPECT_EQ(Start(Builder(), {"missing.zsp", "/m"}), nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("missing.zsp"), std::string::npos);
  EXPECT_EQ(boxes.boxes[0].caption, "Zefra");
  EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(boxes.boxes[0].buttons, MsgButtons::Ok);

  // An upgrade path that does not exist does the same: one more box, still no frame.
  EXPECT_EQ(Start(dir.File("gone"), {}), nullptr);
  EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(StartupTest, AFileWithBadContentsIsReportedByTheReaderAndTheWindowStays) {
  dir.Write("bad.zsp", ZspBytes(7, {}, 8));  // a version nobody wrote
  CMainFrame* frame = Start(Builder(), {"bad.zsp", "/m"});
  // Bad contents, unlike a missing file, keep the frame. The reader's box is the only report, the
  // document is marked m_bLoadFailed and stays Untitled, and the file stays off the recent list.
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Invalid or Corrupt ZSP file");
  EXPECT_EQ(frame->GetActiveDocument().m_bLoadFailed, 1);
  EXPECT_EQ(frame->windowTitle().toStdString(), "Untitled - Zefra");
  EXPECT_TRUE(app().RecentFiles().Entries().filter(QStringLiteral("bad.zsp")).isEmpty());
}

}  // namespace
}  // namespace zefra::gui
