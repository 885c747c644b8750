#pragma once
#include <memory>

namespace zefra::gui {

class CMainFrame;
class CUpgradeCommands;
class CCloseRequest;

// The program's commands on the frame and its engine: installs the engine's document
// commands, the upgrade,
// configuration and About handlers, every rule-driven update handler, the run message, the
// close request and the modem choice dialog.
class CFrameCommands {
 public:
  explicit CFrameCommands(CMainFrame& frame);
  ~CFrameCommands();

  CUpgradeCommands& Upgrade() { return *m_pUpgrade; }

  void OnRunUpgrade();
  void OnAppAbout();

 private:
  void Install();

  CMainFrame& m_frame;
  std::unique_ptr<CUpgradeCommands> m_pUpgrade;
  std::unique_ptr<CCloseRequest> m_pClose;
};

}  // namespace zefra::gui
