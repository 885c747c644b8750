#pragma once
#include <string>

#include "run/UpgradeCommands.h"

namespace zefra {
class ZefraEngine;
class DocumentCommands;
}

namespace zefra::gui {

class CMainFrame;
struct CCmdUI;

// Initiate Upgrade, its update handler (which runs the detection a loaded record asks for and
// posts the run once per initiation), the automatic start in the update handler of File Open,
// and Detect Modems: the engine's commands over this window and its document commands.
class CUpgradeCommands {
 public:
  CUpgradeCommands(CMainFrame& frame, ZefraEngine& engine, DocumentCommands& documents);

  void OnInitiateUpgrade();
  void OnUpdateInitiateUpgrade(CCmdUI& cmdUI);
  void OnUpdateFileOpen(CCmdUI& cmdUI);
  void OnDetectModems();

 private:
  // The document's title as the file system has it.
  std::string TitleBytes() const;

  CMainFrame& m_frame;
  UpgradeCommands m_commands;
};

}  // namespace zefra::gui
