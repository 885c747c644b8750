#pragma once

namespace zefra {
class ZefraEngine;
class DocumentCommands;
}

namespace zefra::gui {

class CMainFrame;

// The window's close request. During an upgrade it only becomes the abort request (the run
// ends through its normal end and closes the window then); otherwise it offers to save
// changed settings and asks before exiting, unless the exit was already decided.
class CCloseRequest {
 public:
  CCloseRequest(CMainFrame& frame, ZefraEngine& engine, DocumentCommands& documents)
      : m_frame(frame), m_engine(engine), m_documents(documents) {}

  // True when the window may close now.
  bool OnClose();

 private:
  CMainFrame& m_frame;
  ZefraEngine& m_engine;
  DocumentCommands& m_documents;
};

}  // namespace zefra::gui
