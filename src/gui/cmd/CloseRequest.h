#pragma once

namespace zefra {
class ZefraEngine;
}

namespace zefra::gui {

class CMainFrame;
class CDocumentCommands;

// The window's close request. During an upgrade it only becomes the abort request (the run
// ends through its normal end and closes the window then); otherwise it offers to save
// changed settings and asks before exiting, unless the exit was already decided.
class CCloseRequest {
 public:
  CCloseRequest(CMainFrame& frame, ZefraEngine& engine, CDocumentCommands& documents)
      : m_frame(frame), m_engine(engine), m_documents(documents) {}

  // True when the window may close now.
  bool OnClose();

 private:
  CMainFrame& m_frame;
  ZefraEngine& m_engine;
  CDocumentCommands& m_documents;
};

}  // namespace zefra::gui
