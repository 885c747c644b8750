#include "cmd/CloseRequest.h"

#include "app/MainFrame.h"
#include "app/OutputCommands.h"
#include "run/DocumentCommands.h"
#include "run/ZefraEngine.h"
#include "ui/MessageBoxes.h"

namespace zefra::gui {

bool CCloseRequest::OnClose() {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  const AppState& app = m_frame.App();
  UpgradeRun& run = m_engine.Run();
  if (app.m_bUpgradeExe) doc.m_bSettingsChanged = 0;
  // A close while the preview is shown only ends the preview.
  if (EndPrintPreview(m_frame)) return false;
  doc.m_bSaveFailed = 0;

  if (doc.m_bUpgradeInProgress) {
    // The question stays open while the image goes on.
    run.AskAbortQuestion();
    return false;
  }
  m_documents.OfferSave("Save current Zefra settings?");
  if (!run.m_bExitRequested && !app.m_bAutoExit) {
    const char* question =
        doc.m_bSaveFailed ? "Zefra Settings not saved, Exit Zefra?" : "Exit Zefra?";
    if (ShowMessageBox(&m_frame, question, "Exit Program", MsgButtons::YesNo,
                       MsgIcon::Question) != MsgAnswer::Yes)
      return false;
  }
  run.ReleasePortAndLine();
  return true;
}

}  // namespace zefra::gui
