#include <gtest/gtest.h>

#include <QDir>
#include <QRadioButton>
#include <filesystem>

#include "DialogDriver.h"
#include "StartedApp.h"
#include "run/CommandIds.h"
#include "log/ResultsLog.h"

namespace zefra::gui::test {
namespace {

using DocumentSafetyTest = StartedAppTest;

// New, then Cancel in Modem Types: the document is as it was, the settings folder and the
// current directory included, and the file New created for it is gone again.
TEST_F(DocumentSafetyTest, CancelledNewLeavesTheDocumentAsItWas) {
  std::filesystem::create_directory(dir.File("other"));
  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  CZefraDoc& doc = frame.GetActiveDocument();
  doc.m_bModemChosen = 1;
  const std::string settingsDir = doc.m_szSettingsDir, path = doc.m_strSettingsPath;
  const QString cwd = QDir::currentPath();
  ASSERT_EQ(cwd.toStdString(), dir.path());

  const std::string newPath = dir.File("other/new.zsp");
  files.answers = {newPath};
  ModalScript script;
  script.Add([](QWidget& d) {
    Control<QRadioButton>(d, "1004")->click();  // Tessin, then changes their mind
    Click(d, "2");
  });
  frame.OnCommand(ID_FILE_NEW);

  EXPECT_EQ(script.Left(), 0u);
  EXPECT_EQ(doc.m_szSettingsDir, settingsDir);
  EXPECT_EQ(doc.m_strSettingsPath, path);
  EXPECT_EQ(doc.m_nModemFamily, kFamilyVeloma);
  EXPECT_EQ(doc.m_bModemChosen, 1);
  EXPECT_EQ(doc.m_bSettingsLoaded, 1);
  EXPECT_EQ(QDir::currentPath(), cwd);
  EXPECT_EQ(frame.PathName().toStdString(), settingsPath);
  EXPECT_FALSE(std::filesystem::exists(newPath));
}

// Save Upgrade Results proposes the title without its extension plus ".txt" and never writes
// over the program file or a settings file.
TEST_F(DocumentSafetyTest, ResultsFileIsNamedAfterTheTitleAndKeptOffProgramAndSettings) {
  std::filesystem::copy_file(upgradePath, dir.File("tessin.exe"));
  std::filesystem::copy_file(settingsPath, dir.File("VELOMA.ZSP"));
  struct Case {
    const char* name;
    bool builder;
    std::string program;
    std::vector<std::string> args;
    std::string proposed;
    std::vector<std::string> refused;  // chosen names that are kept as they are
  } cases[] = {
      {"upgrade executable", false, dir.File("tessin.exe"), {"/m"}, "tessin.txt",
       {"tessin.exe", "veloma.zsp"}},
      {"builder", true, dir.File("zefra"), {"VELOMA.ZSP", "/m"}, "VELOMA.txt",
       {"VELOMA.ZSP", "veloma.zsp"}},
  };
  for (const Case& c : cases) {
    app().InitInstance({c.program, c.args, dir.path()});
    ASSERT_NE(app().MainFrame(), nullptr) << c.name;
    CMainFrame& frame = *app().MainFrame();
    CZefraDoc& doc = frame.GetActiveDocument();
    doc.m_bDetectRequested = 0;
    AppendToLogStorage(doc, "Firmware upgrade successful");

    for (const std::string& name : c.refused) {
      const std::string before = zefra::test::TempDir::Read(dir.File(name));
      boxes.boxes.clear();
      files.answers = {dir.File(name)};
      frame.OnCommand(ID_SAVE_UPGRADE_RESULTS);
      EXPECT_EQ(files.requests.back().initialName, c.proposed) << c.name;
      EXPECT_EQ(zefra::test::TempDir::Read(dir.File(name)), before) << c.name << ": " << name;
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.name << ": " << name;
      EXPECT_EQ(boxes.boxes[0].caption, "File Write Error");
      EXPECT_EQ(boxes.boxes[0].text.rfind("Could not create txt file " + name + "\n", 0), 0u)
          << boxes.boxes[0].text;
    }
    boxes.boxes.clear();
    files.answers = {dir.File(c.proposed)};
    frame.OnCommand(ID_SAVE_UPGRADE_RESULTS);
    EXPECT_TRUE(boxes.boxes.empty()) << c.name;
    EXPECT_NE(zefra::test::TempDir::Read(dir.File(c.proposed)).find("Firmware upgrade successful"),
              std::string::npos)
        << c.name;
  }
}

// A recent file and a dropped file replace the document as File > Open does: changed
// settings are offered for saving first.
TEST_F(DocumentSafetyTest, RecentAndDroppedFilesAskTheSaveQuestion) {
  const std::string other = dir.Write("other.zsp", zefra::test::TempDir::Read(settingsPath));
  struct Case {
    const char* name;
    std::function<void(CMainFrame&)> open;
  } cases[] = {
      {"recent file", [](CMainFrame& f) { f.OnCommand(ID_FILE_MRU_FILE1 + 1); }},
      {"dropped file",
       [&](CMainFrame& f) { f.OnDropFiles({QString::fromStdString(other)}); }},
  };
  for (const Case& c : cases) {
    Start(true, {other, "/m"});  // other.zsp joins the recent files
    app().InitInstance({dir.File("zefra"), {settingsPath, "/m"}, dir.path()});
    CMainFrame& current = *app().MainFrame();
    CZefraDoc& doc = current.GetActiveDocument();
    doc.m_strBrandName = "Changed";
    doc.m_bSettingsChanged = 1;
    boxes.boxes.clear();
    boxes.answers = {MsgAnswer::Yes};
    c.open(current);
    ASSERT_FALSE(boxes.boxes.empty()) << c.name;
    EXPECT_EQ(boxes.boxes[0].text, "Save current settings?") << c.name;
    EXPECT_EQ(boxes.boxes[0].caption, "Settings Changed") << c.name;
    EXPECT_NE(zefra::test::TempDir::Read(settingsPath).find("Changed"), std::string::npos)
        << c.name;
    EXPECT_EQ(current.PathName().toStdString(), other) << c.name;
  }
}

}  // namespace
}  // namespace zefra::gui::test
