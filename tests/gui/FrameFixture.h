#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <ostream>

#include "app/MainFrame.h"
#include "app/RecentFileList.h"
#include "app/ZefraStatusBar.h"
#include "log/ZefraView.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zefra::gui::test {

// A shown main frame with its document and view, without start-up.
class FrameFixture : public ::testing::Test {
 protected:
  FrameFixture() {
    frame = std::make_unique<CMainFrame>(app, recent);
    EXPECT_EQ(frame->OnCreate(), 0);
    frame->show();
    CZefraView::PumpWaitingMessages();
    view = frame->GetActiveView();
  }

  CZefraDoc& doc() { return frame->GetActiveDocument(); }
  // Manual operation with settings loaded: the rules then offer the builder's commands.
  void EnableCommands() {
    frame->App().m_bCommandsEnabled = 1;
    doc().m_bSettingsLoaded = 1;
  }
  CZefraStatusBar& status() { return *frame->StatusBar(); }

  AppState app;
  CRecentFileList recent{4};
  std::unique_ptr<CMainFrame> frame;
  CZefraView* view = nullptr;
};

}  // namespace zefra::gui::test
