/*
 * Runs the program's main window: it registers the frame class, builds the menu, toolbar, status
 * bar and view, and routes window messages to command, update, drop, close and run-upgrade
 * handlers. Commands are enabled on demand: UpdateCommand combines whether a handler exists with
 * the command's update handler, applies the result to menu, toolbar or file-type pane, and
 * OnCommand checks it again before running. Run's idle phase refreshes the visible bars and
 * repeats while automatic start or detection is pending. A close request made while the window is
 * disabled is deferred and posted again at idle time.
 */
#include "MainFrame.h"

#include <commctrl.h>

#include <filesystem>

#include <shellapi.h>

#include "Accelerators.h"
#include "ProbingNotice.h"
#include "RegistryRecentFiles.h"
#include "ResourceIds.h"
#include "WinText.h"
#include "core/Platform.h"
#include "package/DocumentFile.h"
#include "run/CommandIds.h"
#include "run/CommandTable.h"

namespace zefra::win32 {
namespace {

const wchar_t kFrameClass[] = L"ZefraMainFrame";
constexpr int kViewId = 0xE900;  // AFX_IDW_PANE_FIRST

// GetDpiForWindow is looked up once at run time, so the program still starts where user32 lacks
// it; then, or without a window, the screen's vertical logical DPI is used, e.g. 96 at 100 %.
UINT DpiOf(HWND hwnd) {
  using DpiOfWindow = UINT(WINAPI*)(HWND);
  static const auto dpiOf = reinterpret_cast<DpiOfWindow>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (dpiOf && hwnd) return dpiOf(hwnd);
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return static_cast<UINT>(dpi);
}

}  // namespace

// Each member below takes references to members set up before it in this list, so the header must
// declare them in this order.
MainFrame::MainFrame(const AppState& app)
    : m_pMachine(std::make_unique<SystemMachine>()),
      m_app(app),
      m_view(m_doc),
      m_ui(m_doc, m_view),
      m_engine(EngineContext{m_doc, m_app, m_ui, m_pMachine->clock, m_pMachine->ports,
                             *m_pMachine->telephony}),
      m_dialogs(m_ui, [this] { return m_ui.BoxOwner(); }),
      // Upgrade mode keeps no recent files: it never opens a settings file.
      m_pRecent(app.m_bUpgradeExe
                    ? std::unique_ptr<RecentFileList>(new MemoryRecentFileList(kRecentFileCount))
                    : std::unique_ptr<RecentFileList>(new RegistryRecentFiles())),
      m_documents(m_engine.Context(), m_dialogs, *m_pRecent) {
  m_view.SetPump([this] { m_ui.PumpWaitingMessages(); });
  m_view.SetStatusBar(&m_statusBar);
  // A new document path renames the window and rebuilds the recent-file entries.
  m_documents.SetPathChangedHandler([this] {
    UpdateTitle();
    UpdateRecentFileMenu();
  });
}

MainFrame::~MainFrame() {
  // The dialogs and the run refer to the window; nothing may call back into it now.
  m_engine.Run().SetHooks({});
  // DestroyWindow ends in WM_NCDESTROY, where WndProc unlinks the window from this frame while the
  // members still exist.
  if (m_hWnd) DestroyWindow(m_hWnd);
  if (m_hAccel) DestroyAcceleratorTable(m_hAccel);
}

bool MainFrame::Create() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFrameClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  CreateMenuBar();
  m_hAccel = CreateFrameAccelerators();
  // Two thirds of the work area, centred: sized for the screen, whatever its DPI.
  RECT work{0, 0, 800, 600};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // With an 800 by 600 work area at the origin this gives a 533 by 400 window at (133, 100).
  const int width = (work.right - work.left) * 2 / 3;
  const int height = (work.bottom - work.top) * 2 / 3;
  // this goes as the creation parameter so WndProc can bind the window to the frame at
  // WM_NCCREATE.
  m_hWnd = CreateWindowExW(0, kFrameClass, L"Zefra", WS_OVERLAPPEDWINDOW,
                           work.left + (work.right - work.left - width) / 2,
                           work.top + (work.bottom - work.top - height) / 2, width, height,
                           nullptr, m_hMenu, instance, this);
  if (!m_hWnd) return false;
  // The toolbar needs the window's DPI for its image size, so the bars come after the frame
  // window; any child that fails makes Create fail.
  if (!m_toolBar.Create(m_hWnd, Dpi()) || !m_statusBar.Create(m_hWnd) ||
      !m_view.Create(m_hWnd, kViewId))
    return false;
  m_ui.SetFrame(m_hWnd, m_hAccel);
  if (!m_app.m_bUpgradeExe) DragAcceptFiles(m_hWnd, TRUE);
  RegisterFrameworkCommands();
  UpdateRecentFileMenu();
  m_view.OnInitialUpdate();
  RecalcLayout();
  UpdateTitle();
  return true;
}

void MainFrame::Show(int nCmdShow) {
  ShowWindow(m_hWnd, nCmdShow);
  UpdateWindow(m_hWnd);
  SetFocus(m_view.Handle());
}

UINT MainFrame::Dpi() const { return DpiOf(m_hWnd); }

void MainFrame::CreateMenuBar() {
  m_hMenu = CreateMenu();
  for (const MenuLayout& layout : MainMenuLayout()) {
    HMENU popup = CreatePopupMenu();
    for (int id : layout.items) {
      if (id == ID_SEPARATOR) {
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      // The recent-file entries replace this grayed one in builder mode.
      const CommandText* text = FindCommandText(id);
      const std::wstring label = Latin1Text(text ? text->menuText : "");
      // Every item starts grayed; UpdateCommand enables it when its popup opens.
      AppendMenuW(popup, MF_STRING | MF_GRAYED, static_cast<UINT_PTR>(id), label.c_str());
    }
    AppendMenuW(m_hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                Latin1Text(layout.title).c_str());
  }
}

void MainFrame::RegisterFrameworkCommands() {
  // Exit goes through WM_CLOSE, so it meets the same close handler and deferral as the window's
  // close box.
  SetCommandHandler(ID_APP_EXIT, [this] { SendMessageW(m_hWnd, WM_CLOSE, 0, 0); });
  SetCommandHandler(ID_VIEW_TOOLBAR, [this] { ToggleBar(m_toolBar.Handle()); });
  SetUpdateHandler(ID_VIEW_TOOLBAR,
                   [this](CommandState& s) {
                     // checkSet asks ApplyState to set the mark; commands that leave it false keep
                     // their check as it is.
                     s.checked = IsWindowVisible(m_toolBar.Handle()) != FALSE;
                     s.checkSet = true;
                   });
  SetCommandHandler(ID_VIEW_STATUS_BAR, [this] { ToggleBar(m_statusBar.Handle()); });
  SetUpdateHandler(ID_VIEW_STATUS_BAR, [this](CommandState& s) {
    s.checked = IsWindowVisible(m_statusBar.Handle()) != FALSE;
    s.checkSet = true;
  });
}

bool MainFrame::UpdateCommand(int id) {
  CommandState state;
  // Having a handler is the starting state, and the update handler sees it before it decides.
  state.enabled = m_commands.count(id) != 0;
  auto update = m_updates.find(id);
  if (update != m_updates.end()) {
    const bool handled = state.enabled;
    update->second(state);
    // A rule may enable a command this program has no handler for: it stays grayed.
    if (!handled && id != ID_FILE_TYPE) state.enabled = false;
  }
  // The result is applied and returned, so OnCommand refuses a command that turns out disabled.
  ApplyState(id, state);
  return state.enabled;
}

void MainFrame::ApplyState(int id, const CommandState& state) {
  // The file-type id has no menu item or button; its state shows or blanks the status bar's last
  // pane.
  if (id == ID_FILE_TYPE) {
    m_statusBar.SetPaneEnabled(StatusBar::kFileTypePane, state.enabled);
    return;
  }
  EnableMenuItem(m_hMenu, static_cast<UINT>(id), MF_BYCOMMAND | (state.enabled ? MF_ENABLED : MF_GRAYED));
  if (state.checkSet)
    CheckMenuItem(m_hMenu, static_cast<UINT>(id), MF_BYCOMMAND | (state.checked ? MF_CHECKED : MF_UNCHECKED));
  if (m_toolBar.Handle()) m_toolBar.SetState(id, state.enabled);
}

void MainFrame::OnCommand(int id) {
  // A key or a stale button must not run a command its state forbids.
  if (!UpdateCommand(id)) return;
  auto handler = m_commands.find(id);
  if (handler == m_commands.end()) return;
  CommandHandler run = handler->second;  // the handler may replace itself
  run();
}

void MainFrame::OnInitMenuPopup(HMENU popup) {
  const int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    const UINT id = GetMenuItemID(popup, i);
    // GetMenuItemID gives 0 for a separator and -1 for a submenu; neither is a command.
    if (id != 0 && id != static_cast<UINT>(-1)) UpdateCommand(static_cast<int>(id));
  }
}

void MainFrame::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
  if (flags == 0xFFFF && !menu) {  // the menu closed
    m_statusBar.SetPaneText(StatusBar::kMessagePane, L"Ready");
    m_ui.UpdateStatusLine();
    return;
  }
  // Popups and separators have no prompt, so the message pane is emptied.
  if (flags & (MF_POPUP | MF_SEPARATOR)) {
    m_statusBar.SetPaneText(StatusBar::kMessagePane, L"");
    return;
  }
  m_statusBar.SetPaneText(StatusBar::kMessagePane, Latin1Text(StatusTextOf(static_cast<int>(id))));
}

LRESULT MainFrame::OnNotify(NMHDR* header) {
  if (header->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    // The text is kept in a member so the pointer handed back stays valid after this handler
    // returns.
    m_strTip = Latin1Text(ToolTipOf(static_cast<int>(header->idFrom)));
    info->lpszText = &m_strTip[0];
    return 0;
  }
  if (header->code == TBN_HOTITEMCHANGE && header->hwndFrom == m_toolBar.Handle()) {
    // The button under the mouse tells its prompt in the status line, as a menu item does.
    auto* hot = reinterpret_cast<NMTBHOTITEM*>(header);
    // Leaving the bar gives the status line back to the UI's own text.
    if (hot->dwFlags & HICF_LEAVING)
      m_ui.UpdateStatusLine();
    else
      m_statusBar.SetPaneText(StatusBar::kMessagePane, Latin1Text(StatusTextOf(hot->idNew)));
  }
  return 0;
}

// The toolbar takes the top and the status bar the bottom, each only while visible, and the view
// gets what lies between, or zero height in a client too short for both.
void MainFrame::RecalcLayout() {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(m_hWnd, &client);
  int top = 0;
  int bottom = client.bottom;
  if (IsWindowVisible(m_toolBar.Handle())) {
    // TB_AUTOSIZE and WM_SIZE make each bar fit the client width before its height is read.
    SendMessageW(m_toolBar.Handle(), TB_AUTOSIZE, 0, 0);
    RECT r;
    GetWindowRect(m_toolBar.Handle(), &r);
    top = r.bottom - r.top;
  }
  if (IsWindowVisible(m_statusBar.Handle())) {
    SendMessageW(m_statusBar.Handle(), WM_SIZE, 0, 0);
    m_statusBar.Layout();
    RECT r;
    GetWindowRect(m_statusBar.Handle(), &r);
    bottom -= r.bottom - r.top;
  }
  MoveWindow(m_view.Handle(), 0, top, client.right, bottom > top ? bottom - top : 0, TRUE);
}

void MainFrame::ToggleBar(HWND bar) {
  ShowWindow(bar, IsWindowVisible(bar) ? SW_HIDE : SW_SHOW);
  RecalcLayout();
}

bool MainFrame::OpenDocumentFile(const std::string& path) {
  return m_documents.OpenDocumentFile(path);
}

std::string MainFrame::DocumentTitle() const { return m_documents.DocumentTitle(); }

void MainFrame::UpdateTitle() {
  if (!m_hWnd) return;
  SetWindowTextW(m_hWnd, (ShownText(DocumentTitle()) + L" - Zefra").c_str());
}

void MainFrame::UpdateRecentFileMenu() {
  if (!m_hMenu || m_app.m_bUpgradeExe) return;
  // The entries stand where the one grayed "Recent File" stands while the list is empty.
  HMENU file = GetSubMenu(m_hMenu, 0);
  int position = -1;
  // Every recent-file item is removed and the first one's position remembered; i-- keeps the index
  // on the item that moved up into the gap.
  for (int i = 0; i < GetMenuItemCount(file); ++i) {
    const UINT id = GetMenuItemID(file, i);
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount) {
      if (position < 0) position = i;
      DeleteMenu(file, i--, MF_BYPOSITION);
    }
  }
  // With no such item the File menu has no place for the list.
  if (position < 0) return;
  const std::vector<std::string> paths = m_pRecent->Paths();
  // An empty list gets back the grayed placeholder under the first recent-file id, so the place is
  // found again next time.
  if (paths.empty()) {
    const CommandText* text = FindCommandText(ID_FILE_MRU_FILE1);
    InsertMenuW(file, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | MF_GRAYED,
                ID_FILE_MRU_FILE1, Latin1Text(text ? text->menuText : "").c_str());
    return;
  }
  // Entry i gets id ID_FILE_MRU_FILE1 + i, whose handler opens recent file i.
  for (size_t i = 0; i < paths.size() && i < kRecentFileCount; ++i) {
    // "&1 C:\folder\name.zsp": the digit is the entry's key; an ampersand in a name is shown.
    std::wstring label = L"&" + std::to_wstring(i + 1) + L" ";
    for (wchar_t c : platform::WideFromUtf8(paths[i])) {
      label += c;
      // Doubling keeps a name's ampersand from marking a key: a second path "a&b.zsp" becomes "&2
      // a&&b.zsp".
      if (c == L'&') label += L'&';
    }
    InsertMenuW(file, static_cast<UINT>(position + static_cast<int>(i)),
                MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1 + i, label.c_str());
  }
}

void MainFrame::OnDropFiles(HDROP drop) {
  std::vector<std::string> paths;
  // 0xFFFFFFFF asks for the count; each name's length is asked first, one is added for the NUL,
  // and the string is cut back to the characters copied.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, &name[0], static_cast<UINT>(name.size())));
    paths.push_back(platform::Utf8FromWide(name));
  }
  DragFinish(drop);
  if (m_onDrop) m_onDrop(paths);
}

// Posted rather than called, so the run starts from the message loop once the current handler has
// returned.
void MainFrame::PostRunUpgrade() { PostMessageW(m_hWnd, WM_RUN_UPGRADE, 0, 0); }

void MainFrame::OnClose() {
  // The probing notice or the progress window of an extraction holds the window disabled:
  // the request is remembered and carried out when that has ended, so that no question sits
  // over that window and the window never goes while the work goes on. During an upgrade the
  // request is the run's abort question instead.
  if (!IsWindowEnabled(m_hWnd) && !m_doc.m_bUpgradeInProgress) {
    m_bCloseDeferred = true;
    if (ProbingNotice* probing = m_ui.Probing()) probing->CloseRequested();
    return;
  }
  // The close handler may refuse, as during an upgrade or when the exit question is answered No;
  // the window then stays.
  if (m_onClose && !m_onClose()) return;
  m_bCloseDeferred = false;
  DestroyWindow(m_hWnd);
}

bool MainFrame::OnIdle() {
  // m_bInIdle keeps an idle pass from starting inside another.
  if (m_bInIdle || !m_hWnd) return false;
  // A close request that came while the window was held disabled, now that it has ended.
  if (m_bCloseDeferred && IsWindowEnabled(m_hWnd)) {
    m_bCloseDeferred = false;
    // Posted, so the close goes through WM_CLOSE and OnClose like any other.
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return false;
  }
  m_bInIdle = true;
  // Only visible bars are refreshed here; menu items are refreshed when their popup opens.
  if (IsWindowVisible(m_toolBar.Handle()))
    for (int id : ToolbarLayout())
      if (id != ID_SEPARATOR) UpdateCommand(id);
  if (IsWindowVisible(m_statusBar.Handle())) {
    UpdateCommand(ID_FILE_TYPE);
    m_statusBar.UpdateIndicators();
  }
  m_bInIdle = false;
  // True asks Run for another idle pass while the queue stays empty.
  return IdleWorkPending();
}

bool MainFrame::IdleWorkPending() const {
  // Only the toolbar's buttons are refreshed at idle time: without it the automatic start
  // waits for a menu to open.
  if (!m_hWnd || !IsWindowVisible(m_hWnd) || !IsWindowVisible(m_toolBar.Handle())) return false;
  const bool autoStart = m_app.m_bAutoStart && m_app.m_bDiscoveryDone;
  // A loaded record asking for detection keeps idle passes going, unless an upgrade runs or an
  // abort is pending.
  const bool detection = m_doc.m_bSettingsLoaded && m_doc.m_bDetectRequested &&
                         !m_doc.m_bUpgradeInProgress && !m_doc.m_bAbortRequested;
  return autoStart || detection;
}

// Idle passes run while the queue is empty and the last pass asked for more; any message other
// than those listed below turns them on again.
int MainFrame::Run() {
  MSG msg;
  bool idle = true;
  for (;;) {
    while (idle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      idle = OnIdle();
    }
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessage gives 0 for WM_QUIT, whose wParam becomes the return value, and -1 on failure;
    // either ends the loop.
    if (got == 0 || got == -1) break;
    // A message PreTranslate takes is neither translated nor dispatched.
    if (!m_ui.PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // As the framework: painting, timers and a mouse that only moves are no reason to refresh.
    switch (msg.message) {
      case WM_PAINT:
      case WM_TIMER:
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
      case 0x0118:  // the caret's blink
        break;
      default:
        idle = true;
        break;
    }
  }
  return static_cast<int>(msg.wParam);
}

// Messages before WM_NCCREATE find no frame and go to DefWindowProc; at WM_NCDESTROY the link is
// cut so no later message reaches the frame.
LRESULT CALLBACK MainFrame::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* frame = static_cast<MainFrame*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    frame->m_hWnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
  }
  auto* frame = reinterpret_cast<MainFrame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!frame) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    frame->m_hWnd = nullptr;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return frame->Handle(msg, wp, lp);
}

LRESULT MainFrame::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_RUN_UPGRADE:
      if (m_onRunUpgrade) m_onRunUpgrade();
      return 0;
    // Menus and accelerators send lp 0, and the toolbar sends its own handle.
    case WM_COMMAND:
      // Notifications of the view and the bars carry no command.
      if (lp == 0 || reinterpret_cast<HWND>(lp) == m_toolBar.Handle()) OnCommand(LOWORD(wp));
      return 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks the window menu, whose items are not commands.
      if (!HIWORD(lp)) OnInitMenuPopup(reinterpret_cast<HMENU>(wp));
      return 0;
    case WM_MENUSELECT:
      OnMenuSelect(LOWORD(wp), HIWORD(wp), reinterpret_cast<HMENU>(lp));
      return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_SIZE: RecalcLayout(); return 0;
    case WM_SETFOCUS:
      if (m_view.Handle()) SetFocus(m_view.Handle());
      return 0;
    case WM_SETCURSOR:
      // The wait cursor covers only the client area; borders and caption keep their cursors.
      if (m_ui.WaitCursorShown() && LOWORD(lp) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
      // lp holds the rectangle the system suggests for the new DPI, and the high word of wp holds
      // the new DPI for the view's font.
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(m_hWnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      m_view.UpdateFont(HIWORD(wp));
      RecalcLayout();
      return 0;
    }
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wp)); return 0;
    // WM_CLOSE never reaches DefWindowProc; OnClose alone decides whether the window is destroyed.
    case WM_CLOSE: OnClose(); return 0;
    // Destroying the frame ends Run's loop.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(m_hWnd, msg, wp, lp);
}

}  // namespace zefra::win32
