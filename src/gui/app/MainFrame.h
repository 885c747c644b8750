#pragma once
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CmdUI.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "dlg/WindowBuilderDialogs.h"
#include "package/ZefraDoc.h"
#include "run/DocumentCommands.h"
#include "run/SystemMachine.h"
#include "run/ZefraEngine.h"
#include "ui/GuiFrontEnd.h"

class QAction;
class QMenu;
class QToolBar;

namespace zefra::gui {

class CZefraView;
class CZefraStatusBar;
class CRecentFileList;
class CFrameCommands;

// The program's one top-level window: menu 128, toolbar, status bar and the results view. It
// owns the document, the application flags and the window front end, and composes the engine
// (serial link, discovery, protocols, the upgrade run) over those and the machine interfaces.
//
// Commands are routed by id. A command runs only when its update handler leaves it enabled;
// a command with neither a handler nor an update handler is disabled, so nothing is offered
// that does nothing.
class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  using CommandHandler = std::function<void()>;
  using UpdateHandler = std::function<void(CCmdUI&)>;
  using CloseHandler = std::function<bool()>;  // false keeps the window open

  // With the machine interfaces of this system.
  CMainFrame(const AppState& app, CRecentFileList& recent);
  // With given machine interfaces (tests: fake ports, telephony and clock).
  CMainFrame(const AppState& app, CRecentFileList& recent, Clock& clock,
             SerialPortFactory& ports, Telephony& telephony);
  ~CMainFrame() override;

  // Window creation: menu, toolbar, status bar, accelerators, drops. 0 on success.
  int OnCreate();

  CZefraDoc& GetActiveDocument() { return m_doc; }
  CZefraView* GetActiveView() const { return m_pView; }
  AppState& App() { return m_app; }
  GuiFrontEnd& UI() { return m_ui; }
  Clock& GetClock() { return m_engine.Context().clock; }
  ZefraEngine& Engine() { return m_engine; }
  // The builder's document commands of the engine, over this window's dialogs and recent files.
  DocumentCommands& Documents() { return m_documents; }
  CZefraStatusBar* StatusBar() const { return m_pStatusBar; }
  CFrameCommands* Commands() const { return m_pCommands.get(); }
  QToolBar* ToolBar() const { return m_pToolBar; }

  // Commands.
  void SetCommandHandler(int id, CommandHandler handler);
  void SetUpdateHandler(int id, UpdateHandler handler);
  bool UpdateCommand(int id);  // runs the update handler, applies and returns the state
  void OnCommand(int id);      // as from the menu, the toolbar or a key
  QAction* CommandAction(int id) const;
  QMenu* Menu(const QString& title) const;
  // What the framework does when the program is idle: refresh the toolbar buttons (while the
  // toolbar is shown) and the status bar panes.
  void OnIdleUpdate();

  // The private run message: queued, handled by the run handler once control returns to the
  // event loop.
  void PostRunUpgrade();
  void SetRunUpgradeHandler(CommandHandler handler) { m_onRunUpgrade = std::move(handler); }
  void SetCloseHandler(CloseHandler handler) { m_onClose = std::move(handler); }

  // The framework's document operations. OpenDocumentFile reads a settings file (in upgrade
  // mode the package of the program file); false when the file could not be opened or read
  // at all. Only a document read whole takes the file's name and joins the recent files.
  // Paths are the file system's bytes; a QString path is taken as the system would encode it.
  void NewDocument();
  bool OpenDocumentFile(const std::string& path);
  bool OpenDocumentFile(const QString& path);
  void SetPathName(const std::string& path, bool addToRecent);
  void SetPathName(const QString& path, bool addToRecent);
  // As shown: decoded from the bytes.
  QString PathName() const;
  QString DocumentTitle() const;
  // The document's full path and its file name as the file system has them.
  const std::string& PathBytes() const { return m_documents.PathName(); }
  std::string TitleBytes() const;
  // Files dropped on the window.
  void OnDropFiles(const QStringList& paths);
  int PumpWaitingMessages();

  // Family codes and texts of the frame.
  const int m_nFamilyTessin = kFamilyTessin;
  const int m_nFamilyVeloma = kFamilyVeloma;
  const int m_nFamilyCalvent = kFamilyCalvent;
  const int m_nFamilyPcCard = kFamilyPcCard;
  const int m_nFamilyPramond = kFamilyPramond;
  const std::string m_strAppName = "Korvo Zefra";
  const std::string m_strLineUnnamed = "Line Unnamed";
  const std::string m_strLineNameEmpty = "Line Name is Empty";

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  CMainFrame(const AppState& app, CRecentFileList& recent, std::unique_ptr<SystemMachine> machine);

  void CreateMenus();
  void CreateToolBar();
  void CreateAccelerators();
  void RegisterFrameworkCommands();
  QAction* MakeAction(int id);
  void ApplyState(int id, const CCmdUI& state);
  void UpdateMenu(QMenu* menu);
  void RebuildRecentFileMenu();
  void UpdateTitle();
  void ScheduleIdleUpdate();
  bool IdleWorkPending() const;

  std::unique_ptr<SystemMachine> m_pMachine;  // when the frame brings its own
  CZefraDoc m_doc;
  AppState m_app;
  CZefraView* m_pView = nullptr;
  CZefraStatusBar* m_pStatusBar = nullptr;
  QToolBar* m_pToolBar = nullptr;
  GuiFrontEnd m_ui;
  ZefraEngine m_engine;
  CRecentFileList& m_recent;
  CWindowBuilderDialogs m_builderDialogs;
  DocumentCommands m_documents;

  std::map<int, QAction*> m_actions;
  std::map<int, CommandHandler> m_commandHandlers;
  std::map<int, UpdateHandler> m_updateHandlers;
  std::vector<QMenu*> m_menus;
  QMenu* m_pFileMenu = nullptr;
  std::vector<QAction*> m_recentActions;
  CommandHandler m_onRunUpgrade;
  CloseHandler m_onClose;
  bool m_bInIdle = false;
  bool m_bIdleScheduled = false;
  bool m_bActivity = true;
  bool m_bCloseDeferred = false;  // a close request waits for the operation to end
  // The first idle refresh waits for the window's first paint, or this long after it is shown
  // when it is not drawn (minimized, on another desktop).
  bool m_bFirstPaintDone = false;
  bool m_bFirstShowSeen = false;
  static constexpr int kFirstPaintWaitMs = 2000;
  // Last: its handlers refer to everything above and are removed first.
  std::unique_ptr<CFrameCommands> m_pCommands;

  friend class IdleActivityFilter;
};

}  // namespace zefra::gui
