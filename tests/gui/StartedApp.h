#pragma once
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "ModalScript.h"
#include "SRecord.h"
#include "ScriptedMessageBoxes.h"
#include "app/MainFrame.h"
#include "app/ZefraApp.h"
#include "fakes/ZspBytes.h"
#include "package/SettingsRecord.h"
#include "ui/GuiFrontEnd.h"

namespace zefra::gui::test {

// Records, besides each box, whether the probing or the progress window was up when it was
// asked: a question must never sit over one of them.
class LockAwareBoxes : public ScriptedMessageBoxes {
 public:
  MsgAnswer Answer(const MessageBoxRequest& box) override {
    CMainFrame* frame = CZefraApp::Instance()->MainFrame();
    const bool locked =
        frame && (frame->UI().ProbingNotice() != nullptr || frame->UI().ProgressWindow() != nullptr);
    if (locked) textsOverLockingWindow.push_back(box.text);
    return ScriptedMessageBoxes::Answer(box);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes) texts.push_back(b.text);
    return texts;
  }
  std::vector<std::string> textsOverLockingWindow;
};

// The program started through CZefraApp in a folder of its own with a Veloma settings file
// (firmware fw.s37) and an upgrade executable built from it.
class StartedAppTest : public ::testing::Test {
 protected:
  StartedAppTest() {
    zefra::test::ZspValues v;
    v.number = {{"m_nModemFamily", kFamilyVeloma}, {"m_nBaudRateIndex", 14},
                {"m_nParityIndex", 4}};
    v.text = {{"m_strBrandName", "Korvo"},        {"m_strProductName", "Veloma"},
              {"m_strFirmwareFile", "fw.s37"},     {"m_strLoadModuleFile", "NOFILEHERE"},
              {"m_strUserAtCommand", ""}};
    settingsPath = dir.Write("veloma.zsp", zefra::test::ZspBytes(7, v));
    zefra::test::PackagePieces pieces;
    pieces.settings = zefra::test::ZspBytes(7, v);
    pieces.firmware = Image(4);
    upgradePath = dir.Write("upgrade", zefra::test::PackageBytes(pieces));
    dir.Write("fw.s37", Image(4));
    // No ports unless a test brings a simulated modem.
    setenv("ZEFRA_PORTS", "", 1);
  }
  ~StartedAppTest() override {
    app().DestroyMainFrame();
    unsetenv("ZEFRA_PORTS");
  }

  static std::string Image(int lines) {
    return sim::MakeSRecordImage(16u * static_cast<size_t>(lines), 16);
  }
  static CZefraApp& app() { return *CZefraApp::Instance(); }
  CMainFrame& Start(bool builder, std::vector<std::string> args) {
    app().InitInstance({builder ? dir.File("zefra") : upgradePath, std::move(args), dir.path()});
    EXPECT_NE(app().MainFrame(), nullptr);
    return *app().MainFrame();
  }
  // Runs the program's event loop until `done` holds (or a generous guard passed, which fails
  // the test rather than hanging it).
  template <class Done>
  static bool RunUntil(Done done, int guardMs = 120000) {
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (done()) loop.quit();
    });
    check.start();
    QTimer::singleShot(guardMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
  }
  static bool RunUntilClosed(CMainFrame& frame) {
    return RunUntil([&] { return !frame.isVisible(); });
  }

  zefra::test::TempDir dir;
  std::string settingsPath, upgradePath;
  LockAwareBoxes boxes;
  ScriptedFileDialogs files;
};

}  // namespace zefra::gui::test
