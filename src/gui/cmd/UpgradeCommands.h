#pragma once

namespace zefra {
class ZefraEngine;
}

namespace zefra::gui {

class CMainFrame;
class CDocumentCommands;
struct CCmdUI;

// Initiate Upgrade, its update handler (which runs the detection a loaded record asks for and
// posts the run once per initiation), the automatic start in the update handler of File Open,
// and Detect Modems.
class CUpgradeCommands {
 public:
  CUpgradeCommands(CMainFrame& frame, ZefraEngine& engine, CDocumentCommands& documents)
      : m_frame(frame), m_engine(engine), m_documents(documents) {}

  void OnInitiateUpgrade();
  void OnUpdateInitiateUpgrade(CCmdUI& cmdUI);
  void OnUpdateFileOpen(CCmdUI& cmdUI);
  void OnDetectModems();

 private:
  CMainFrame& m_frame;
  ZefraEngine& m_engine;
  CDocumentCommands& m_documents;
};

}  // namespace zefra::gui
