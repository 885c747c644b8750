#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BuilderDialogBoxes.h"
#include "FrameBars.h"
#include "ResultsView.h"
#include "Win32FrontEnd.h"
#include "core/AppState.h"
#include "core/RecentFileList.h"
#include "package/ZefraDoc.h"
#include "run/DocumentCommands.h"
#include "run/SystemMachine.h"
#include "run/ZefraEngine.h"

namespace zefra::win32 {

// The private message that starts the upgrade run once an initiation has been posted.
constexpr UINT WM_RUN_UPGRADE = WM_USER + 1;

// The state an update handler gives a command: enabled, and checked for toggles.
struct CommandState {
  bool enabled = true;
  bool checked = false;
  bool checkSet = false;
};

// The program's one top-level window: menu 128, toolbar, status bar and the results view.
// It owns the document, the application flags and the window front end, and composes the
// engine over those and this machine's ports, telephony and clock, and the document
// commands over the builder's dialogs and the recent files (kept in the registry by the
// builder).
//
// Commands are routed by id. A command runs only when its update handler leaves it enabled;
// a command without a handler is disabled, so nothing is offered that does nothing.
class MainFrame {
 public:
  using CommandHandler = std::function<void()>;
  using UpdateHandler = std::function<void(CommandState&)>;
  using CloseHandler = std::function<bool()>;  // false keeps the window open

  explicit MainFrame(const AppState& app);
  ~MainFrame();
  MainFrame(const MainFrame&) = delete;
  MainFrame& operator=(const MainFrame&) = delete;

  // The window with its menu, bars, view and accelerators; false when it could not be made.
  bool Create();
  HWND Handle() const { return m_hWnd; }
  void Show(int nCmdShow);
  // The message loop with the idle refresh; the exit code.
  int Run();

  CZefraDoc& Doc() { return m_doc; }
  AppState& App() { return m_app; }
  Win32FrontEnd& UI() { return m_ui; }
  ZefraEngine& Engine() { return m_engine; }
  ResultsView& View() { return m_view; }
  DocumentCommands& Documents() { return m_documents; }
  const RecentFileList& RecentFiles() const { return *m_pRecent; }

  // The document file read at start: false when it could not be opened or read at all
  // (the person has been told; the program ends).
  bool OpenDocumentFile(const std::string& path);
  std::string DocumentTitle() const;  // the file name, as the file system has it (UTF-8)
  // Files dropped on the window are opened (builder mode).
  void SetDropHandler(std::function<void(const std::vector<std::string>&)> handler) {
    m_onDrop = std::move(handler);
  }

  void SetCommandHandler(int id, CommandHandler handler) { m_commands[id] = std::move(handler); }
  void SetUpdateHandler(int id, UpdateHandler handler) { m_updates[id] = std::move(handler); }
  void SetCloseHandler(CloseHandler handler) { m_onClose = std::move(handler); }
  void SetRunUpgradeHandler(CommandHandler handler) { m_onRunUpgrade = std::move(handler); }
  bool UpdateCommand(int id);  // runs the update handler, applies and returns the state
  void OnCommand(int id);      // as from the menu, the toolbar or a key
  void PostRunUpgrade();
  // The close request: the window goes only when the close handler lets it.
  void OnClose();
  // What the framework does when the queue is empty: the toolbar buttons' states (while the
  // toolbar is shown) and the status bar panes. True when the refresh made more work ready.
  bool OnIdle();

 private:
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateMenuBar();
  void RegisterFrameworkCommands();
  void ApplyState(int id, const CommandState& state);
  void OnInitMenuPopup(HMENU popup);
  void OnMenuSelect(UINT id, UINT flags, HMENU menu);
  LRESULT OnNotify(NMHDR* header);
  void RecalcLayout();
  void ToggleBar(HWND bar);
  void UpdateTitle();
  void UpdateRecentFileMenu();
  void OnDropFiles(HDROP drop);
  bool IdleWorkPending() const;
  UINT Dpi() const;

  std::unique_ptr<SystemMachine> m_pMachine;
  CZefraDoc m_doc;
  AppState m_app;
  ResultsView m_view;
  Win32FrontEnd m_ui;
  ZefraEngine m_engine;
  BuilderDialogBoxes m_dialogs;
  std::unique_ptr<RecentFileList> m_pRecent;
  DocumentCommands m_documents;
  StatusBar m_statusBar;
  ToolBar m_toolBar;
  HWND m_hWnd = nullptr;
  HMENU m_hMenu = nullptr;
  HACCEL m_hAccel = nullptr;
  std::wstring m_strTip;  // the tool tip being shown
  std::map<int, CommandHandler> m_commands;
  std::map<int, UpdateHandler> m_updates;
  CloseHandler m_onClose;
  CommandHandler m_onRunUpgrade;
  std::function<void(const std::vector<std::string>&)> m_onDrop;
  bool m_bInIdle = false;
  bool m_bCloseDeferred = false;  // a close request waits for the operation to end
};

}  // namespace zefra::win32
