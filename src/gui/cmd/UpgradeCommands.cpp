/*
 * Adapts the engine's UpgradeCommands to this window: it supplies the document title, the preview
 * flag and the view's run-posted flag, and passes each enable result on to CCmdUI.
 */
#include "cmd/UpgradeCommands.h"

#include "app/CmdUI.h"
#include "app/MainFrame.h"
#include "run/DocumentCommands.h"
#include "log/ZefraView.h"

namespace zefra::gui {

// Needs an active view at construction time; m_commands keeps a reference to that view's
// m_bRunPosted, and its hooks clear that view's log and post the run message.
CUpgradeCommands::CUpgradeCommands(CMainFrame& frame, ZefraEngine& engine,
                                   DocumentCommands& documents)
    : m_frame(frame),
      m_commands(engine, frame.GetActiveView()->m_bRunPosted,
                 documents.InitiateHooksWith([&frame] { frame.GetActiveView()->ClearLog(); },
                                             [&frame] { frame.PostRunUpgrade(); })) {}

// An unsaved document has no path, so its displayed title is used instead, encoded as UTF-8 by
// toStdString.
std::string CUpgradeCommands::TitleBytes() const {
  return m_frame.PathBytes().empty() ? m_frame.DocumentTitle().toStdString()
                                     : m_frame.TitleBytes();
}

void CUpgradeCommands::OnInitiateUpgrade() { m_commands.OnInitiateUpgrade(TitleBytes()); }

void CUpgradeCommands::OnUpdateInitiateUpgrade(CCmdUI& cmdUI) {
  cmdUI.Enable(
      m_commands.OnUpdateInitiateUpgrade(m_frame.GetActiveDocument().m_bPreviewActive != 0));
}

void CUpgradeCommands::OnUpdateFileOpen(CCmdUI& cmdUI) {
  cmdUI.Enable(m_commands.OnUpdateFileOpen(TitleBytes()));
}

void CUpgradeCommands::OnDetectModems() { m_commands.OnDetectModems(); }

}  // namespace zefra::gui
